"""Vesk for Python hosts, through ctypes.

    import vesk
    vesk.load()                        # or vesk.load("/path/to/libvesk.so.2")
    handle = vesk.open_for_reading("big.bin")
    if handle is not None:
        data = vesk.read_range(handle, 4294967301, 512)   # bytes, or None
        print(vesk.size(handle), len(data))
        vesk.close(handle)

The module registers one number buffer of its own, which lives as long as
the module, and passes sizes and positions through it as the library's
decimal text; Python's integers carry every value whole. ctypes lets other
threads run during a call, so every call goes through one lock: the library
must not be entered twice at once. The whole contract is include/vesk.h.
"""
import ctypes
import os
import sys
import threading

# A name in the marked form begins with these bytes (ESC % G) and is UTF-8
# after them: the library opens it whatever the code page (vesk.h, the opens).
NAME_MARKER = b"\x1b%G"
NUMBER_BUFFER_SIZE = 21
LARGEST_NUMBER = 999999999999999999
INVALID_HANDLE = 0xFFFFFFFF

_lock = threading.RLock()
_number = ctypes.create_string_buffer(NUMBER_BUFFER_SIZE)
_library = None

_HANDLE = ctypes.c_uint32
_DECLARATIONS = {
    "DllInit": ([ctypes.c_void_p], ctypes.c_void_p),
    "Dll_Info": ([], ctypes.c_int32),
    "VeskClose": ([_HANDLE], ctypes.c_int32),
    "VeskGetPos": ([_HANDLE], ctypes.c_int32),
    "VeskGetSiz": ([_HANDLE], ctypes.c_uint32),
    "VeskOpenR": ([ctypes.c_char_p], _HANDLE),
    "VeskOpenRW": ([ctypes.c_char_p], _HANDLE),
    "VeskOpenW": ([ctypes.c_char_p], _HANDLE),
    "VeskRead": ([_HANDLE, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32], ctypes.c_uint32),
    "VeskSeek": ([_HANDLE], _HANDLE),
    "VeskSetEOF": ([_HANDLE], ctypes.c_int32),
    "VeskWrite": ([_HANDLE, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32], ctypes.c_uint32),
}


def _installed_folder():
    """The folder the installer (Vesk-VERSION.msi) registered for this
    process's bitness: InstallDir of HKLM\\Software\\Vesk, which a 32-bit
    Python reads in the 32-bit view of the registry. None where there is
    none."""
    try:
        import winreg
        with winreg.OpenKey(winreg.HKEY_LOCAL_MACHINE, r"Software\Vesk") as key:
            return winreg.QueryValueEx(key, "InstallDir")[0]
    except (ImportError, OSError):
        return None


def _candidates():
    """The names load tries without a path, in order. On Windows the DLL of
    the process's bitness as Windows finds it (the program's folder, the
    system's, PATH), then the one in the installed folder."""
    if not _on_windows():
        return ["libvesk.so.2"]  # the run-time name: libvesk.so comes with the -dev package only
    name = "Vesk64.dll" if ctypes.sizeof(ctypes.c_void_p) == 8 else "Vesk.dll"
    folder = _installed_folder()
    return [name] + ([os.path.join(folder, name)] if folder else [])


def _open_library(name):
    # Vesk.dll is stdcall: WinDLL; every other build: the C convention.
    return ctypes.WinDLL(name) if _on_windows() else ctypes.CDLL(name)


def load(path=None):
    """Loads the library once (from path, else as _candidates names it) and
    registers the module's number buffer. Returns the ctypes library."""
    global _library
    with _lock:
        if _library is None:
            names = [path] if path else _candidates()
            for tried, name in enumerate(names, 1):
                try:
                    library = _open_library(name)
                    break
                except OSError:
                    if tried == len(names):
                        raise
            for export, (arguments, result) in _DECLARATIONS.items():
                function = getattr(library, export)
                function.argtypes = arguments
                function.restype = result
            library.DllInit(_number)
            _library = library
        return _library


def call(export, *arguments):
    """Any export by name, with the lock held."""
    with _lock:
        return getattr(load(), export)(*arguments)


def put_number(value):
    """Writes a size or position (0 to LARGEST_NUMBER) into the number buffer."""
    if not 0 <= value <= LARGEST_NUMBER:
        raise ValueError(f"{value} is no size or position the library carries")
    with _lock:
        _number.value = str(value).encode("ascii")


def number_text():
    """The number buffer's text as the library left it ("01048576"); "" where
    it could not tell."""
    with _lock:
        return _number.value.decode("latin-1")


def number():
    """The number buffer's value as an int, or None for the empty text."""
    text = number_text()
    return int(text) if text.isdigit() else None


def _on_windows():
    return sys.platform == "win32"


def _ansi_code_page():
    return "mbcs"  # Python's name for the ANSI code page on Windows


def library_name(name, windows=None, code_page=None):
    """The bytes an open hands the library for a file name. bytes go as
    given. On Windows a str goes in the ANSI code page where every character
    encodes there exactly (as before), any other in the marked form: the
    marker and the name's UTF-8. Elsewhere a str goes as the system's file
    names encode it (os.fsencode). windows and code_page are for tests."""
    if isinstance(name, bytes):
        return name
    if windows is None:
        windows = _on_windows()
    if code_page is None:
        code_page = _ansi_code_page()
    if not windows:
        return os.fsencode(name)
    try:
        return name.encode(code_page)  # strict: no "?" or look-alike in place of a character
    except UnicodeEncodeError:
        return NAME_MARKER + name.encode("utf-8")


_OPENS = {"r": "VeskOpenR", "w": "VeskOpenW", "rw": "VeskOpenRW"}


def open_file(name, mode="r"):
    """Opens any file name (str or bytes): mode "r" reads (VeskOpenR), "w"
    writes, creating or emptying (VeskOpenW), "rw" reads and writes,
    creating (VeskOpenRW). The handle, or None when the open was refused or
    the table is full (the library answers VESK_INVALID_HANDLE or 0)."""
    handle = call(_OPENS[mode], library_name(name))
    return None if handle in (0, INVALID_HANDLE) else handle


def open_for_reading(name):
    """VeskOpenR through open_file."""
    return open_file(name, "r")


def size(handle):
    """The file's whole size, or None when the system cannot tell it."""
    with _lock:
        call("VeskGetSiz", handle)
        return number()


def seek(handle, position):
    """Moves to position; True when the library's echo says it moved there."""
    with _lock:
        put_number(position)
        call("VeskSeek", handle)
        return number() == position


def read_range(handle, position, count):
    """Up to count bytes from position, or None when the move was refused."""
    buffer = ctypes.create_string_buffer(count + 1)  # the bytes and the NUL behind them
    with _lock:
        if not seek(handle, position):
            return None
        got = call("VeskRead", handle, buffer, 0, count)
    return buffer.raw[:got]


def close(handle):
    """VeskClose: True when the system closed the handle."""
    return call("VeskClose", handle) != 0
