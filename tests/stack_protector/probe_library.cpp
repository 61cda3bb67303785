// A DLL built as Vesk.dll is, with the stack protector's guard of the
// library's own: it tells its guard, and it has a function that overruns
// its own array.
#include <windows.h>

#include <cstdint>

extern "C" {

extern std::uintptr_t __stack_chk_guard;

__declspec(dllexport) std::uintptr_t ProbeGuard(void);
__declspec(dllexport) int OverrunOwnArray(int count);
__declspec(dllexport) int WaitInAGuardedFrame(HANDLE go);

std::uintptr_t ProbeGuard(void) {
  return __stack_chk_guard;
}

// Writes count bytes into an array of 8: from 9 on, over the guard behind
// it, which the return finds changed.
int OverrunOwnArray(int count) {
  volatile char bytes[8];
  for (int k = 0; k < count; ++k) {
    bytes[k] = 'x';
  }
  return bytes[0];
}

// Holds an array, so the guard is saved on entry and compared on return,
// and waits in between for go: a guard chosen again meanwhile (at a
// thread's attach) fails the comparison.
int WaitInAGuardedFrame(HANDLE go) {
  volatile char bytes[8] = {'w'};
  WaitForSingleObject(go, INFINITE);
  return bytes[0];
}
}
