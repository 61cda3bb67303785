// errno kept as Windows keeps a thread's error code: a call that succeeds
// leaves the host's value as it was (a host may still need the one of a
// failed call of its own), one that fails leaves the reason.
#ifndef VESK_PLATFORM_POSIX_ERROR_NUMBER_H
#define VESK_PLATFORM_POSIX_ERROR_NUMBER_H

#include <cerrno>

namespace vesk::platform::posix {

// The result of a call that succeeded, with the host's errno put back.
template <typename Result>
Result Succeeded(int hosts_errno, Result result) {
  errno = hosts_errno;
  return result;
}

// The result of a call that failed for reason.
template <typename Result>
Result FailedFor(int reason, Result result) {
  errno = reason;
  return result;
}

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_ERROR_NUMBER_H
