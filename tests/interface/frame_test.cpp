// DllInit, Dll_Info and the entry point.
#include <gtest/gtest.h>

#include <cstdint>

#include "interface/entry_point.h"
#include "interface/information_text.h"
#include "interface/work_state.h"
#include "platform/system.h"
#include "support/library_state.h"
#include "support/message_box_recorder.h"
#include "support/scratch_directory.h"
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

// Each call shows the box anew and gives its answer back: OK, or no box
// (0, or -1 where Wine cannot show one).
TEST_F(FrameTest, EveryCallShowsTheBoxAndReturnsItsAnswer) {
  for (const std::int32_t answer : {1, 0, -1}) {
    vesk_test::AnswerMessageBoxesWith(answer);
    EXPECT_EQ(Dll_Info(), answer);
    EXPECT_EQ(LastMessageBox().calls, 1);
    EXPECT_EQ(LastMessageBox().caption, "DLL Information");
  }
}

// The process attaching and detaching, and threads starting and ending, as
// a host's process tells the DLL: each reports success, and the host's
// number buffer, its open file and where it stands are as it left them.
TEST_F(FrameTest, EveryNotificationReportsSuccessAndLeavesTheHostsFilesAlone) {
  vesk_test::ScratchDirectory scratch;
  vesk_test::WriteFileBytes(scratch.PathOf("f"), "0123456789");
  char buffer[VESK_NUMBER_BUFFER_SIZE] = "4";
  DllInit(buffer);
  const VeskHandle handle = VeskOpenR(scratch.PathOf("f").c_str());
  VeskSeek(handle);
  const auto before = vesk_test::TakeSnapshot();
  for (std::uint32_t reason = 0; reason < 4; ++reason) {
    EXPECT_EQ(VeskDllEntryPoint(nullptr, reason, nullptr), 1);
  }
  EXPECT_TRUE(vesk_test::SameState(before, vesk_test::TakeSnapshot()));
  char bytes[4] = {};
  EXPECT_EQ(VeskRead(handle, bytes, 0, 3), 3u);
  EXPECT_STREQ(bytes, "456");
  EXPECT_EQ(VeskGetPos(handle), 1);
  EXPECT_STREQ(buffer, "07");
  VeskClose(handle);
}

}  // namespace
