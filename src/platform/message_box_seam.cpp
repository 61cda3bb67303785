#include "platform/system.h"

namespace vesk::platform {

namespace {
MessageBoxSeam current_seam = nullptr;
}

void SetMessageBoxSeam(MessageBoxSeam seam) {
  current_seam = seam;
}

MessageBoxSeam CurrentMessageBoxSeam() {
  return current_seam;
}

}  // namespace vesk::platform
