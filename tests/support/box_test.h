// The fixture of tests that show boxes: the library's state reset around
// each test, and every box answered with OK unless the test says otherwise.
#ifndef VESK_TESTS_SUPPORT_BOX_TEST_H
#define VESK_TESTS_SUPPORT_BOX_TEST_H

#include <gtest/gtest.h>

#include "platform/system.h"
#include "support/library_state.h"
#include "support/message_box_recorder.h"

namespace vesk_test {

class BoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    AnswerMessageBoxesWith(vesk::platform::kIdOk);
  }
  void TearDown() override { ResetLibraryState(); }
};

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_BOX_TEST_H
