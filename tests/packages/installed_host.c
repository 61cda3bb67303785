/* A host nobody patched for the installer: it finds the DLL of its own
 * bitness by the folder the installer registered (HKLM\Software\Vesk,
 * InstallDir, in the registry view of its bitness), loads it from there and
 * makes a file's typical road through it: open, write, size, read. */
#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

typedef char*(WINAPI* DllInitFunction)(char*);
typedef unsigned(WINAPI* OpenFunction)(const char*);
typedef unsigned(WINAPI* TransferFunction)(unsigned, void*, unsigned, unsigned);
typedef unsigned(WINAPI* SizeFunction)(unsigned);
typedef int(WINAPI* CloseFunction)(unsigned);

/* Reports a missing export by name but leaves stopping to the caller, so one run of main lists
   every name the DLL lacks. */
static FARPROC Find(HMODULE library, const char* name) {
  FARPROC found = GetProcAddress(library, name);
  if (found == NULL) {
    printf("FAILED: no %s\n", name);
  }
  return found;
}

int main(int argc, char** argv) {
  wchar_t folder[MAX_PATH];
  /* RegGetValueW takes this size in bytes, not in characters. */
  DWORD size = sizeof folder;
  wchar_t path[2 * MAX_PATH];
  HMODULE library;
  char number[21];
  char back[16] = {0};
  unsigned handle;
  const char* file = argc > 1 ? argv[1] : "installed.bin";
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Vesk", L"InstallDir", RRF_RT_REG_SZ, NULL,
                   folder, &size) != ERROR_SUCCESS) {
    printf("FAILED: no InstallDir in HKLM\\Software\\Vesk\n");
    return 1;
  }
  swprintf(path, sizeof path / sizeof path[0], L"%ls%ls", folder,
           sizeof(void*) == 8 ? L"Vesk64.dll" : L"Vesk.dll");
  library = LoadLibraryW(path);
  if (library == NULL) {
    printf("FAILED: %ls does not load (%lu)\n", path, GetLastError());
    return 1;
  }
  {
    DllInitFunction dll_init = (DllInitFunction)(void*)Find(library, "DllInit");
    OpenFunction open_w = (OpenFunction)(void*)Find(library, "VeskOpenW");
    OpenFunction open_r = (OpenFunction)(void*)Find(library, "VeskOpenR");
    TransferFunction write = (TransferFunction)(void*)Find(library, "VeskWrite");
    TransferFunction read = (TransferFunction)(void*)Find(library, "VeskRead");
    SizeFunction get_size = (SizeFunction)(void*)Find(library, "VeskGetSiz");
    CloseFunction close = (CloseFunction)(void*)Find(library, "VeskClose");
    /* Checked only after all seven lookups, before the first call through any of the pointers. */
    if (!dll_init || !open_w || !open_r || !write || !read || !get_size || !close) {
      return 1;
    }
    /* The library is handed this buffer once, before any open; the check after the reopen expects
       the size there as text. */
    dll_init(number);
    handle = open_w(file);
    if (handle == 0 || handle == 0xFFFFFFFFu || write(handle, (void*)"installed", 0, 9) != 9) {
      printf("FAILED: the write\n");
      return 1;
    }
    /* Closed before the file is opened again, as an open for writing may refuse readers while it
       holds the file. */
    close(handle);
    handle = open_r(file);
    /* The operands run left to right, so get_size has returned 9 before number is compared with
       "09". The read asks for 15 of the 16 bytes, which leaves room for the NUL strcmp needs
       behind the 9 that arrive. */
    if (get_size(handle) != 9 || strcmp(number, "09") != 0 || read(handle, back, 0, 15) != 9 ||
        strcmp(back, "installed") != 0) {
      printf("FAILED: the size or the read\n");
      return 1;
    }
    close(handle);
  }
  printf("the installed library: %ls, every call as expected\n", path);
  return 0;
}
