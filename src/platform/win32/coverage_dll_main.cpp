// The entry of the coverage build's DLL, in that build alone and without
// counts of its own. That DLL links the C runtime, whose entry starts gcov,
// writes the counts at process detach and calls DllMain: here, which goes
// on to the DLL's own entry.
#include <windows.h>

extern "C" BOOL WINAPI VeskDllStart(HINSTANCE instance, DWORD reason, LPVOID reserved);
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return VeskDllStart(instance, reason, reserved);
}
