// Stands in for the person in front of a message box: records what the box
// would show and gives the answer the test chose.
#ifndef VESK_TESTS_SUPPORT_MESSAGE_BOX_RECORDER_H
#define VESK_TESTS_SUPPORT_MESSAGE_BOX_RECORDER_H

#include <cstdint>
#include <string>

namespace vesk_test {

struct RecordedBox {
  int calls;
  std::string text;
  bool caption_is_null;
  std::string caption;
  const char* text_address;
  std::uint32_t style;
};

// Installs the seam; every box from now on answers with answer.
void AnswerMessageBoxesWith(std::int32_t answer);
// Every box from now on also leaves the thread's error code at code, as a
// system's box may leave a code of its own.
void LeaveErrorCodeAfterBoxes(std::uint32_t code);
const RecordedBox& LastMessageBox();

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_MESSAGE_BOX_RECORDER_H
