// The thread's error code, passed straight through.
#include <windows.h>

#include "platform/system.h"

namespace vesk::platform {

std::uint32_t CurrentErrorCode() {
  return GetLastError();
}

void RestoreErrorCode(std::uint32_t code) {
  SetLastError(code);
}

}  // namespace vesk::platform
