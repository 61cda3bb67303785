// Windows sharing for POSIX descriptors, with open-file-description locks.
#ifndef VESK_PLATFORM_POSIX_SHARE_LOCKS_H
#define VESK_PLATFORM_POSIX_SHARE_LOCKS_H

#include <sys/types.h>

#include <cstdint>

namespace vesk::platform::posix {

// Where the marks and the gate lie: every process that opens through the
// library, of any version, must agree on them. Four classes of mark, each
// with a range for its two stages, and the gate byte behind them.
inline constexpr off_t kMarkBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
inline constexpr off_t kMarkRangeLength = off_t{1} << 20;
inline constexpr int kMarkClasses = 4;
inline constexpr off_t kGateByte = kMarkBase + 2 * kMarkClasses * kMarkRangeLength;

// Marks the open description of descriptor with its access and sharing and
// tells whether it may stay open: false when an open of the same file (in
// this process or another) holds an access that the new sharing refuses, or
// refuses an access that the new open asks for. The marks go away with the
// description. On a file system without such locks sharing is not enforced.
bool ClaimSharing(int descriptor, std::uint32_t access, std::uint32_t sharing);

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_SHARE_LOCKS_H
