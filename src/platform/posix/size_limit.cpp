// Writes and ends of file kept below RLIMIT_FSIZE.
#include "platform/posix/size_limit.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::platform::posix {

namespace {

// The answer in static storage, like all the library's state (calls never
// overlap): nothing on the stack for the stack protector to guard.
struct rlimit size_limit;

// The limit in force now: the host may change it between any two calls, so
// it is asked for every time.
bool CurrentSizeLimit(rlim_t* limit) {
  if (getrlimit(RLIMIT_FSIZE, &size_limit) != 0 || size_limit.rlim_cur == RLIM_INFINITY) {
    return false;
  }
  *limit = size_limit.rlim_cur;
  return true;
}

}  // namespace

bool SizeLimitInForce() {
  if (getrlimit(RLIMIT_FSIZE, &size_limit) != 0) {
    // Unanswered: the write goes the careful way, under no known limit.
    size_limit.rlim_cur = RLIM_INFINITY;
    return true;
  }
  return size_limit.rlim_cur != RLIM_INFINITY;
}

std::uint32_t RoomUnderSizeLimit(int descriptor, std::uint32_t count) {
  const rlim_t limit = size_limit.rlim_cur;
  if (limit == RLIM_INFINITY) {
    return count;
  }
  const off_t position = lseek(descriptor, 0, SEEK_CUR);
  if (position < 0) {
    return count;
  }
  const auto start = static_cast<rlim_t>(position);
  if (start >= limit) {
    return 0;
  }
  return limit - start < count ? static_cast<std::uint32_t>(limit - start) : count;
}

bool LengthAllowedBySizeLimit(int descriptor, std::int64_t length) {
  rlim_t limit = 0;
  if (!CurrentSizeLimit(&limit) || static_cast<rlim_t>(length) <= limit) {
    return true;
  }
  struct stat status = {};
  return fstat(descriptor, &status) == 0 && status.st_size >= length;
}

}  // namespace vesk::platform::posix
