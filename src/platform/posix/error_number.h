// errno set to a reason of the layer's own, as Windows sets a thread's error
// code for a call it refuses. Keeping the host's value around a step is
// CurrentErrorCode and Succeeded's (platform/system.h).
#ifndef VESK_PLATFORM_POSIX_ERROR_NUMBER_H
#define VESK_PLATFORM_POSIX_ERROR_NUMBER_H

#include <cerrno>

namespace vesk::platform::posix {

// The result of a call that failed for reason.
template <typename Result>
Result FailedFor(int reason, Result result) {
  errno = reason;
  return result;
}

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_ERROR_NUMBER_H
