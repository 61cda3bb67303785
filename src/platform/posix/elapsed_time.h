// Time between two readings of a clock, in nanoseconds.
#ifndef VESK_PLATFORM_POSIX_ELAPSED_TIME_H
#define VESK_PLATFORM_POSIX_ELAPSED_TIME_H

#include <time.h>

#include <cstdint>

namespace vesk::platform::posix {

// In 64 bits on every port: where long has 32 bits it holds no more than
// 2.147 seconds of nanoseconds.
inline std::int64_t NanosecondsBetween(const struct timespec& start, const struct timespec& end) {
  return (std::int64_t{end.tv_sec} - std::int64_t{start.tv_sec}) * 1000000000 +
         (std::int64_t{end.tv_nsec} - std::int64_t{start.tv_nsec});
}

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_ELAPSED_TIME_H
