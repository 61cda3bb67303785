// The thread's error code: errno.
#include <cerrno>
#include <cstdint>

#include "platform/system.h"

namespace vesk::platform {

std::uint32_t CurrentErrorCode() {
  return static_cast<std::uint32_t>(errno);
}

void RestoreErrorCode(std::uint32_t code) {
  errno = static_cast<int>(code);
}

}  // namespace vesk::platform
