// The reference for the load cost: a DLL as small as Vesk's that imports
// KERNEL32.dll alone and links no runtime.
#include <windows.h>

extern "C" {

BOOL WINAPI ReferenceDllEntryPoint(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}

__declspec(dllexport) DWORD ReferenceExport() {
  return GetTickCount();
}
}
