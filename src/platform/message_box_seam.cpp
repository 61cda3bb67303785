// The test seam of the message box: a function that answers in place of
// the person in front of the box.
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
