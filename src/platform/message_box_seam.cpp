// The test seam of the message box: a function that answers in place of
// the person in front of the box, the one place every box is shown from.
#include "platform/message_box.h"
#include "platform/system.h"

namespace vesk::platform {

namespace {
MessageBoxSeam current_seam = nullptr;
}

void SetMessageBoxSeam(MessageBoxSeam seam) {
  current_seam = seam;
}

std::int32_t ShowSystemMessageBox(const char* text, const char* caption, std::uint32_t style) {
  if (current_seam != nullptr) {
    return current_seam(text, caption, style);
  }
  return ShowBoxOfTheSystem(text, caption, style);
}

}  // namespace vesk::platform
