// Where the system enters the DLL: at process attach the stack protector's
// guard is chosen, before any code of the library runs, and every
// notification then goes to the library's entry point.
#include <windows.h>

#include "interface/entry_point.h"
#include "platform/win32/compiler_support.h"

// Named by the link (--entry), never called by code of ours.
extern "C" BOOL WINAPI VeskDllStart(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI VeskDllStart(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    vesk::platform::ChooseStackGuard(instance);
  }
  return VeskDllEntryPoint(instance, reason, reserved);
}
