// The process's file-size limit (RLIMIT_FSIZE). Writing at or past it, or
// lengthening a file past it, makes the system raise SIGXFSZ, whose default
// ends the process; Windows refuses such a call instead. So the layer asks
// before it writes and never crosses the limit.
#ifndef VESK_PLATFORM_POSIX_SIZE_LIMIT_H
#define VESK_PLATFORM_POSIX_SIZE_LIMIT_H

#include <sys/resource.h>

#include <cstdint>

namespace vesk::platform::posix {

// The limit in force now, RLIM_INFINITY when there is none (as nearly
// always). The host may change it between any two calls, so every write
// asks.
rlim_t SizeLimitInForce();

// How many of count bytes a write at the descriptor's file pointer may move
// without meeting limit, the answer SizeLimitInForce gave this write: 0 at
// or past it.
std::uint32_t RoomUnderSizeLimit(int descriptor, std::uint32_t count, rlim_t limit);

// Whether the file may be made length bytes long under the limit in force:
// shortening always may, and so may keeping a length already past it.
bool LengthAllowedBySizeLimit(int descriptor, std::int64_t length);

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_SIZE_LIMIT_H
