// Vesk.dll links no C runtime, but the compiler still emits calls of its
// own: copies and fills of its choosing (memset, memcpy, memmove, memcmp),
// and the stack protector's guard and failure routine, which a runtime
// would bring. This file is built with loop-to-call rewriting off, so that
// none of them calls itself, and without the stack protector, whose guard
// it chooses.
#include "platform/win32/compiler_support.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "diagnostics/coverage.h"

extern "C" {

// Defined here, as the DLL links no C library; the compiler calls them by
// these names. (<windows.h> brings MinGW's declarations of some of them,
// which these match.)
void* memset(void* destination, int value, std::size_t count);
void* memcpy(void* destination, const void* source, std::size_t count);
void* memmove(void* destination, const void* source, std::size_t count);
int memcmp(const void* left, const void* right, std::size_t count);
// And so are the stack protector's two.
extern std::uintptr_t __stack_chk_guard;
[[noreturn]] void __stack_chk_fail(void);

void* memset(void* destination, int value, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(destination);
  for (std::size_t k = 0; k < count; ++k) {
    bytes[k] = static_cast<unsigned char>(value);
  }
  return destination;
}

void* memcpy(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (std::size_t k = 0; k < count; ++k) {
    to[k] = from[k];
  }
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  VESK_BOUNDARY(to == from);
  if (to < from) {
    for (std::size_t k = 0; k < count; ++k) {
      to[k] = from[k];
    }
  } else {
    for (std::size_t k = count; k > 0; --k) {
      to[k - 1] = from[k - 1];
    }
  }
  return destination;
}

int memcmp(const void* left, const void* right, std::size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (std::size_t k = 0; k < count; ++k) {
    if (a[k] != b[k]) {
      return a[k] < b[k] ? -1 : 1;
    }
  }
  return 0;
}

// The guard every protected function saves on entry and compares on return.
// Its value until the process attach chooses one: no protected function of
// the DLL runs before that.
std::uintptr_t __stack_chk_guard = vesk::platform::kGuardBeforeAttach;

// A guard that no longer matches: the stack of the caller is overwritten,
// and nothing may run on it, neither the host's exception handlers nor its
// detach routines. Windows 8 and later end the process at once for the
// fast-fail interrupt (what __fastfail issues, which MinGW-w64 does not
// provide, and which C cannot say); before them, or where it returns,
// TerminateProcess ends it with the same code.
[[noreturn]] void __stack_chk_fail(void) {
  VESK_WRITE_COVERAGE_COUNTS();
  // No count is written after the counts above: the stack protector's
  // suite checks how the process ends. Each exclusion gives its reason on
  // its line, whatever the line's length:
  // clang-format off
  if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE) != FALSE) {  // GCOVR_EXCL_LINE: after the counts
    __asm__ volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : "memory");  // GCOVR_EXCL_LINE: after the counts
  }
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);  // GCOVR_EXCL_LINE: after the counts
  __builtin_trap();  // GCOVR_EXCL_LINE: after the counts
  // clang-format on
}
}

namespace vesk::platform {

// Much as Microsoft's runtime chooses its cookie: what the process cannot know
// in advance, mixed (the time, the performance counter, the process and
// thread ids, the address of the DLL and of this frame, which address
// space layout randomization moves).
void ChooseStackGuard(void* instance) {
  FILETIME time = {};
  GetSystemTimeAsFileTime(&time);
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  std::uint64_t mixed = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  mixed ^= static_cast<std::uint64_t>(counter.QuadPart) << 32 ^
           static_cast<std::uint64_t>(counter.QuadPart);
  mixed ^= std::uint64_t{GetCurrentProcessId()} << 16 ^ GetCurrentThreadId();
  mixed ^= reinterpret_cast<std::uintptr_t>(instance) ^ reinterpret_cast<std::uintptr_t>(&counter);
  auto guard = static_cast<std::uintptr_t>(mixed);
  if constexpr (sizeof guard < sizeof mixed) {
    guard ^= static_cast<std::uintptr_t>(mixed >> 32);
  }
  // A guard of 0 is the one an overrun of zeros would match. (The mix comes
  // to 0 about once in 2^32 processes; no test chooses the time and ids.)
  __stack_chk_guard = guard != 0 ? guard : kGuardBeforeAttach;  // GCOVR_EXCL_BR_LINE: a mix of 0
}

}  // namespace vesk::platform
