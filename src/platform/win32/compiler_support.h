// The stack protector's guard of a DLL that links no C runtime.
#ifndef VESK_PLATFORM_WIN32_COMPILER_SUPPORT_H
#define VESK_PLATFORM_WIN32_COMPILER_SUPPORT_H

#include <cstdint>

namespace vesk::platform {

// The guard until the process attach; any value but 0 would do.
inline constexpr std::uintptr_t kGuardBeforeAttach = 0xBB40E64Eu;

// Chooses the guard from what the process cannot know in advance. Called
// once, at process attach, before any function the protector guards has
// begun: a guarded function that began before would find another guard at
// its end.
void ChooseStackGuard(void* instance);

}  // namespace vesk::platform

#endif  // VESK_PLATFORM_WIN32_COMPILER_SUPPORT_H
