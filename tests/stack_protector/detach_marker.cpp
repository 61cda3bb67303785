// A DLL of the host's whose detach routine leaves a mark: a file named
// detached.txt in the current folder. A process that ends at once, as a
// failed stack guard ends it, runs no detach routine, and leaves none.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_DETACH) {
    const HANDLE mark = CreateFileA("detached.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(mark);
  }
  return TRUE;
}
