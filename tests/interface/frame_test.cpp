// DllInit, Dll_Info and the entry point.
#include <gtest/gtest.h>

#include <cstdint>

#include "interface/entry_point.h"
#include "interface/information_text.h"
#include "interface/work_state.h"
#include "platform/system.h"
#include "support/library_state.h"
#include "support/message_box_recorder.h"
#include "vesk.h"

namespace {

using vesk_test::LastMessageBox;

// The library keeps its state in globals, so a reset on both sides of a test keeps a buffer or
// count set in one from reaching the next.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { vesk_test::ResetLibraryState(); }
  void TearDown() override { vesk_test::ResetLibraryState(); }
};

TEST_F(FrameTest, DllInitReturnsExactlyTheAddressItIsGiven) {
  char buffer[VESK_NUMBER_BUFFER_SIZE];
  EXPECT_EQ(DllInit(buffer), buffer);
  EXPECT_EQ(vesk::NumberBuffer, buffer);
  // A second call replaces the buffer set by the first, and null is stored like any other address.
  EXPECT_EQ(DllInit(nullptr), nullptr);
  EXPECT_EQ(vesk::NumberBuffer, nullptr);
}

TEST_F(FrameTest, DllInfoShowsTheInformationBoxEvenBeforeDllInit) {
  vesk_test::AnswerMessageBoxesWith(vesk::platform::kIdOk);
  // Taken after the answer is set, so the comparison at the end covers the Dll_Info call alone.
  const auto before = vesk_test::TakeSnapshot();
  EXPECT_EQ(Dll_Info(), 1);
  const vesk_test::RecordedBox& box = LastMessageBox();
  EXPECT_EQ(box.calls, 1);
  EXPECT_EQ(box.caption, "DLL Information");
  EXPECT_EQ(box.style, 0u);  // MB_OK alone
  EXPECT_EQ(box.text, vesk::kInformationText);
  EXPECT_TRUE(vesk_test::SameState(before, vesk_test::TakeSnapshot()));
}

TEST_F(FrameTest, DllInfoPassesTheMessageBoxResultOnUnchanged) {
  // MessageBox returns 0 when it fails and 1 for OK; -1 would show a result squeezed into a yes or
  // no.
  for (const std::int32_t answer : {0, 1, -1}) {
    vesk_test::AnswerMessageBoxesWith(answer);
    EXPECT_EQ(Dll_Info(), answer);
  }
}

TEST_F(FrameTest, TheEntryPointReportsSuccessForEveryNotificationAndChangesNothing) {
  char buffer[VESK_NUMBER_BUFFER_SIZE];
  DllInit(buffer);
  // Distinct values set by hand, so that an entry point clearing or swapping them would differ
  // from the snapshot.
  vesk::WorkValue = vesk::WorkValueHalves{1, 2};
  vesk::TransferCount = 3;
  const auto before = vesk_test::TakeSnapshot();
  // Windows numbers the notifications 0 to 3: process detach, process attach, thread attach,
  // thread detach. A 0 returned for process attach would make the load fail.
  for (std::uint32_t reason = 0; reason < 4; ++reason) {
    EXPECT_EQ(VeskDllEntryPoint(nullptr, reason, nullptr), 1);
  }
  EXPECT_TRUE(vesk_test::SameState(before, vesk_test::TakeSnapshot()));
}

}  // namespace
