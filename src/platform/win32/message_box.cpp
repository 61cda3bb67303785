// MessageBoxA, or the test seam when one is set.
#include <windows.h>

#include "platform/system.h"

namespace vesk::platform {

std::int32_t ShowSystemMessageBox(const char* text, const char* caption, std::uint32_t style) {
  if (MessageBoxSeam seam = CurrentMessageBoxSeam()) {
    return seam(text, caption, style);
  }
  return MessageBoxA(nullptr, text, caption, style);
}

}  // namespace vesk::platform
