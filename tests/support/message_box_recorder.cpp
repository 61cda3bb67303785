#include "support/message_box_recorder.h"

#include "platform/system.h"

namespace vesk_test {

namespace {

RecordedBox last_box;
std::int32_t scripted_answer = 1;

std::int32_t RecordBox(const char* text, const char* caption, std::uint32_t style) {
  ++last_box.calls;
  last_box.text = text != nullptr ? text : "";
  last_box.text_address = text;
  last_box.caption_is_null = caption == nullptr;
  last_box.caption = caption != nullptr ? caption : "";
  last_box.style = style;
  return scripted_answer;
}

}  // namespace

void AnswerMessageBoxesWith(std::int32_t answer) {
  last_box = RecordedBox{};
  scripted_answer = answer;
  vesk::platform::SetMessageBoxSeam(&RecordBox);
}

const RecordedBox& LastMessageBox() {
  return last_box;
}

}  // namespace vesk_test
