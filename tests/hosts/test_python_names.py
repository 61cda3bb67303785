"""hosts/python/vesk.py: which bytes an open hands the library for a name."""
import ctypes
import os
import sys
import tempfile
import unittest

import vesk

CHINESE = "\u4e2d\u6587\u540d.txt"
UMLAUTS = "\u00e4\u00f6\u00fc\u00df.txt"


class LibraryNameTest(unittest.TestCase):
    def test_windows_takes_the_ansi_code_page_where_it_holds_the_name(self):
        self.assertEqual(vesk.library_name("plain.txt", True, "cp1252"), b"plain.txt")
        self.assertEqual(vesk.library_name(UMLAUTS, True, "cp1252"), UMLAUTS.encode("cp1252"))
        # Euro sign: in Windows-1252, not in Latin-1.
        self.assertEqual(vesk.library_name("\u20ac", True, "cp1252"), b"\x80")

    def test_windows_marks_a_name_the_code_page_cannot_hold(self):
        self.assertEqual(vesk.library_name(CHINESE, True, "cp1252"),
                         b"\x1b%G" + CHINESE.encode("utf-8"))
        self.assertEqual(vesk.library_name("\u20ac", True, "latin-1"),
                         b"\x1b%G\xe2\x82\xac")

    def test_bytes_go_as_given_and_linux_takes_the_file_system_encoding(self):
        self.assertEqual(vesk.library_name(b"\xe4", True, "cp1252"), b"\xe4")
        self.assertEqual(vesk.library_name(CHINESE, False), os.fsencode(CHINESE))

    def setUp(self):
        vesk.load(LIBRARY)
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        for entry in os.listdir(os.fsencode(self.folder)):
            os.remove(os.path.join(os.fsencode(self.folder), entry))
        os.rmdir(self.folder)

    def test_mode_w_empties_an_existing_file(self):
        path = os.path.join(self.folder, "existing")
        with open(path, "wb") as file:
            file.write(b"old contents")
        handle = vesk.open_file(path, "w")
        self.assertIsNotNone(handle)
        vesk.close(handle)
        self.assertEqual(os.path.getsize(path), 0)

    def test_a_linux_name_that_is_no_utf8_opens_as_os_listdir_gives_it(self):
        with open(os.path.join(os.fsencode(self.folder), b"\xff.txt"), "wb") as file:
            file.write(b"not UTF-8")
        (listed,) = os.listdir(self.folder)
        handle = vesk.open_for_reading(os.path.join(self.folder, listed))
        self.assertIsNotNone(handle)
        self.assertEqual(vesk.read_range(handle, 0, 16), b"not UTF-8")
        vesk.close(handle)

    def test_the_windows_choice_reaches_the_library(self):
        # The module believes it runs on Windows with Windows-1252; the
        # Linux library opens a plain name as its bytes and a marked one as
        # its UTF-8, so each choice names its own file here.
        plain = os.path.join(self.folder, UMLAUTS)
        marked = os.path.join(self.folder, CHINESE)
        saved = vesk._on_windows, vesk._ansi_code_page
        vesk._on_windows, vesk._ansi_code_page = (lambda: True), (lambda: "cp1252")
        try:
            for path in (plain, marked):
                handle = vesk.open_file(path, "w")
                self.assertIsNotNone(handle)
                vesk.close(handle)
        finally:
            vesk._on_windows, vesk._ansi_code_page = saved
        self.assertEqual(sorted(os.listdir(os.fsencode(self.folder))),
                         sorted([CHINESE.encode("utf-8"), UMLAUTS.encode("cp1252")]))

    def test_without_a_path_windows_looks_in_the_installed_folder_last(self):
        saved = vesk._on_windows, vesk._installed_folder
        try:
            vesk._on_windows = lambda: True
            vesk._installed_folder = lambda: "C:\\Program Files\\Vesk"
            name = "Vesk64.dll" if ctypes.sizeof(ctypes.c_void_p) == 8 else "Vesk.dll"
            self.assertEqual(vesk._candidates(),
                             [name, os.path.join("C:\\Program Files\\Vesk", name)])
            vesk._installed_folder = lambda: None
            self.assertEqual(vesk._candidates(), [name])
        finally:
            vesk._on_windows, vesk._installed_folder = saved
        self.assertEqual(vesk._candidates(), ["libvesk.so.2"])

    def test_a_chinese_name_opens_through_the_module(self):
        vesk.load(LIBRARY)
        folder = tempfile.mkdtemp()
        path = os.path.join(folder, CHINESE)
        handle = vesk.open_file(path, "w")
        self.assertIsNotNone(handle)
        vesk.call("VeskWrite", handle, b"written", 0, 7)
        vesk.close(handle)
        with open(path, "rb") as file:
            self.assertEqual(file.read(), b"written")
        handle = vesk.open_for_reading(path)
        self.assertEqual(vesk.read_range(handle, 0, 16), b"written")
        vesk.close(handle)
        os.remove(path)
        os.rmdir(folder)


if __name__ == "__main__":
    LIBRARY = sys.argv.pop(1)
    unittest.main()
