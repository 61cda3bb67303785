// The process's file-size limit (RLIMIT_FSIZE). Writing at or past it, or
// lengthening a file past it, makes the system raise SIGXFSZ, whose default
// ends the process; Windows refuses such a call instead. So the layer asks
// before it writes and never crosses the limit.
#ifndef VESK_PLATFORM_POSIX_SIZE_LIMIT_H
#define VESK_PLATFORM_POSIX_SIZE_LIMIT_H

#include <cstdint>

namespace vesk::platform::posix {

// Readies the question for the writes to come: the opens call it, since no
// write reaches a file before one (the question may be asked before it,
// the slower way).
void PrepareSizeLimitQuestion();

// Whether a limit is in force now (or the system would not say): the one
// question a write asks when there is none, as nearly always.
bool SizeLimitInForce();

// How many of count bytes a write at the descriptor's file pointer may move
// without meeting the limit SizeLimitInForce found for this write (it is
// asked first, in the same call: no host code runs in between): count when
// there is none, 0 at or past it.
std::uint32_t RoomUnderSizeLimit(int descriptor, std::uint32_t count);

// Whether the file may be made length bytes long: shortening always may.
bool LengthAllowedBySizeLimit(int descriptor, std::int64_t length);

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_SIZE_LIMIT_H
