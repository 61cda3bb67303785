// Writes and ends of file kept below RLIMIT_FSIZE.
#include "platform/posix/size_limit.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagnostics/coverage.h"
#include "platform/system.h"

namespace vesk::platform::posix {

namespace {

// In static storage, like all the library's state (calls never overlap):
// on the stack the stack protector would guard it on every write, for a
// value only the system writes.
struct rlimit size_limit_answer;

}  // namespace

// Unanswered (a seccomp filter may refuse the question): no known limit,
// and errno stays the host's, as the write goes on.
rlim_t SizeLimitInForce() {
  const std::uint32_t hosts_code = CurrentErrorCode();
  if (getrlimit(RLIMIT_FSIZE, &size_limit_answer) != 0) {
    RestoreErrorCode(hosts_code);
    return RLIM_INFINITY;
  }
  return size_limit_answer.rlim_cur;
}

// Where the write would start is unknown: it is made as asked, and errno
// stays the host's.
std::uint32_t RoomUnderSizeLimit(int descriptor, std::uint32_t count, rlim_t limit) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  const off_t position = lseek(descriptor, 0, SEEK_CUR);
  if (position < 0) {
    RestoreErrorCode(hosts_code);
    return count;
  }
  const auto start = static_cast<rlim_t>(position);
  VESK_BOUNDARY(start == limit - 1);
  VESK_BOUNDARY(start == limit);
  if (start >= limit) {
    return 0;
  }
  VESK_BOUNDARY(limit - start == count);
  VESK_BOUNDARY(limit - start == rlim_t{count} + 1);
  return limit - start < count ? static_cast<std::uint32_t>(limit - start) : count;
}

bool LengthAllowedBySizeLimit(int descriptor, std::int64_t length) {
  const rlim_t limit = SizeLimitInForce();
  VESK_BOUNDARY(static_cast<rlim_t>(length) == limit);
  VESK_BOUNDARY(static_cast<rlim_t>(length) == limit + 1);
  if (limit == RLIM_INFINITY || static_cast<rlim_t>(length) <= limit) {
    return true;
  }
  struct stat status = {};
  if (fstat(descriptor, &status) != 0) {
    return false;
  }
  VESK_BOUNDARY(status.st_size == length);
  return status.st_size >= length;
}

}  // namespace vesk::platform::posix
