/*
 * Puts a recording function in place of the platform's message box and lets a test see what the
 * latest box was given. AnswerMessageBoxesWith comes first: it clears the record, installs the
 * function and switches the error code off, which LeaveErrorCodeAfterBoxes may then switch on.
 */
#include "support/message_box_recorder.h"

#include "platform/system.h"

namespace vesk_test {

namespace {

RecordedBox last_box;
std::int32_t scripted_answer = 1;
bool leaves_error_code = false;
std::uint32_t error_code_left = 0;

std::int32_t RecordBox(const char* text, const char* caption, std::uint32_t style) {
  ++last_box.calls;
  last_box.text = text != nullptr ? text : "";
  last_box.text_address = text;
  last_box.caption_is_null = caption == nullptr;
  last_box.caption = caption != nullptr ? caption : "";
  last_box.style = style;
  // Done last, so that the string copies above cannot change the code the caller finds.
  if (leaves_error_code) {
    vesk::platform::RestoreErrorCode(error_code_left);
  }
  return scripted_answer;
}

}  // namespace

void AnswerMessageBoxesWith(std::int32_t answer) {
  last_box = RecordedBox{};
  scripted_answer = answer;
  leaves_error_code = false;
  vesk::platform::SetMessageBoxSeam(&RecordBox);
}

void LeaveErrorCodeAfterBoxes(std::uint32_t code) {
  leaves_error_code = true;
  error_code_left = code;
}

const RecordedBox& LastMessageBox() {
  return last_box;
}

}  // namespace vesk_test
