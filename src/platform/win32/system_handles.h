// The library's 32-bit handles as the system's HANDLE.
#ifndef VESK_PLATFORM_WIN32_SYSTEM_HANDLES_H
#define VESK_PLATFORM_WIN32_SYSTEM_HANDLES_H

#include <windows.h>

#include <cstdint>

#include "platform/system.h"

namespace vesk::platform {

// A handle crosses as its low 32 bits and goes back sign-extended, as
// Windows defines for handles shared with 32-bit code (HandleToLong,
// LongToHandle): every kernel handle fits, and all ones stays
// INVALID_HANDLE_VALUE on a 64-bit system too.
inline HANDLE ToSystem(Handle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

inline Handle FromSystem(HANDLE handle) {
  return static_cast<Handle>(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace vesk::platform

#endif  // VESK_PLATFORM_WIN32_SYSTEM_HANDLES_H
