// VeskSeek: the requested position, the echo, the tracked position.
#include <gtest/gtest.h>

#include <string>

#include "files/file_table.h"
#include "platform/system.h"
#include "support/library_test.h"
#include "support/system_probe.h"
#include "vesk.h"

namespace {

using vesk_test::LibraryTest;

class SeekTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    std::string contents;
    for (int k = 0; k < 2000; ++k) {
      contents += static_cast<char>('A' + k % 26);
    }
    handle_ = MakeAndOpen(&VeskOpenRW, "f", contents);
  }
  std::int64_t Tracked() const { return vesk_test::TrackedPosition(handle_); }
  char NextByte() {
    char byte[2] = {};
    VeskRead(handle_, byte, 0, 1);
    return byte[0];
  }
  static char ByteAt(int position) { return static_cast<char>('A' + position % 26); }
  // The file opened past the library, so that no slot tracks the handle.
  vesk::platform::Handle OpenWithoutSlot() {
    return vesk::platform::OpenSystemFile(PathOf("f").c_str(), vesk::platform::kGenericRead,
                                          vesk::platform::kShareRead | vesk::platform::kShareWrite,
                                          vesk::platform::kOpenExisting);
  }
  // The echo of a request that does not move a handle without a slot whose
  // system pointer stands at 12: where that pointer stands.
  std::string EchoWithoutSlot(const char* request) {
    const vesk::platform::Handle direct = OpenWithoutSlot();
    char buffer[16];
    VeskRead(direct, buffer, 0, 12);
    SetText(request);
    EXPECT_EQ(VeskSeek(direct), direct);
    const std::string echo = Text();
    vesk::platform::CloseSystemHandle(direct);
    return echo;
  }

  VeskHandle handle_ = 0;
};

struct SeekCase {
  const char* request;
  const char* echo;
  int position;
};

class SeekRequestTest : public SeekTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekRequestTest, MovesBothPointersAndEchoesInTheLibrarysRendering) {
  SetText(GetParam().request);
  EXPECT_EQ(VeskSeek(handle_), handle_);
  EXPECT_EQ(Text(), GetParam().echo);
  EXPECT_EQ(Tracked(), GetParam().position);
  EXPECT_EQ(VeskGetPos(handle_), 1);
  EXPECT_EQ(Text(), GetParam().echo);
  EXPECT_EQ(NextByte(), ByteAt(GetParam().position));
}

INSTANTIATE_TEST_SUITE_P(Requests, SeekRequestTest,
                         ::testing::Values(SeekCase{"", "0", 0}, SeekCase{"0", "0", 0},
                                           SeekCase{"5", "05", 5}, SeekCase{"05", "05", 5},
                                           SeekCase{"0000123", "0123", 123},
                                           SeekCase{"1999", "1999", 1999}, SeekCase{" 7", "07", 7},
                                           SeekCase{"1 0", "0100", 100}));

TEST_F(SeekTest, APositionPastTheEndIsPassedOnAndRecorded) {
  SetText("1048576");
  EXPECT_EQ(VeskSeek(handle_), handle_);
  EXPECT_EQ(Text(), "01048576");
  EXPECT_EQ(VeskGetPos(handle_), 1);
  EXPECT_EQ(Text(), "01048576");
  char buffer[4];
  EXPECT_EQ(VeskRead(handle_, buffer, 0, 3), 0u);
  EXPECT_EQ(VeskWrite(handle_, "end", 0, 3), 3u);
  VeskClose(handle_);
  EXPECT_EQ(vesk_test::FileSize(PathOf("f")), 1048579u);
}

// Text outside the form names no position: moving to a guess of it could
// send the next write anywhere. Nothing moves and the echo says where the
// file stands.
class SeekOutsideTheFormTest : public SeekTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(SeekOutsideTheFormTest, MovesNothingAndEchoesThePositionInForce) {
  SetText("0300");
  VeskSeek(handle_);
  SetText(GetParam());
  EXPECT_EQ(VeskSeek(handle_), handle_);
  EXPECT_EQ(Text(), "0300");
  EXPECT_EQ(Tracked(), 300);
  EXPECT_EQ(NextByte(), ByteAt(300));
}

INSTANTIATE_TEST_SUITE_P(Texts, SeekOutsideTheFormTest,
                         ::testing::Values("-5", "+5", "1.5", "12:00", "1000000000000000000",
                                           "99999999999999999999", "1234567:", "0000000-",
                                           "00000000000000000."));

TEST_F(SeekTest, OutsideTheFormWithoutSlotEchoesWhereTheSystemPointerStands) {
  EXPECT_EQ(EchoWithoutSlot("-1"), "12");
  SetText("-1");
  EXPECT_EQ(VeskSeek(0x12345678), 0x12345678u);
  EXPECT_EQ(Text(), "");  // the system cannot say
}

TEST_F(SeekTest, AHandleWithoutSlotIsMovedButNotTracked) {
  const vesk::platform::Handle direct = OpenWithoutSlot();
  SetText("26");
  EXPECT_EQ(VeskSeek(direct), direct);
  EXPECT_EQ(Text(), "26");
  EXPECT_EQ(VeskGetPos(direct), 0);
  char byte[2];
  VeskRead(direct, byte, 0, 1);
  EXPECT_EQ(byte[0], 'A');
  EXPECT_EQ(Tracked(), 0);
  vesk::platform::CloseSystemHandle(direct);
}

TEST_F(SeekTest, HandleZeroIsPassedToTheSystemAndChangesNoSlot) {
  const auto before = vesk_test::TakeSnapshot().table[0];
  SetText("55");
  EXPECT_EQ(VeskSeek(0), 0u);
  EXPECT_EQ(Text(), "");  // refused, and the system cannot say where it stands
  EXPECT_EQ(vesk::FileTable[0].position, before.position);
  EXPECT_EQ(VeskGetPos(0), 0);
}

// A file system caps how far a pointer can go (16 TiB on ext4, about 2^63 on
// others). A move the system refuses leaves the pointer, and so the tracked
// position and the echo, where they were: a host that compares the echo with
// its request must see that the move did not happen.
TEST_F(SeekTest, AMoveTheSystemRefusesLeavesThePositionAndEchoesTheOneInForce) {
  constexpr std::int64_t kFar = 999999999999999999;
  if (vesk_test::SystemAcceptsFilePointer(PathOf("f"), kFar)) {
    GTEST_SKIP() << "this file system accepts a file pointer at 10^18 - 1";
  }
  SetText("0300");
  VeskSeek(handle_);
  SetText("999999999999999999");
  EXPECT_EQ(VeskSeek(handle_), handle_);
  EXPECT_EQ(Text(), "0300");
  EXPECT_EQ(Tracked(), 300);
  EXPECT_EQ(NextByte(), ByteAt(300));

  // Without a slot the echo is where the system's pointer stands.
  EXPECT_EQ(EchoWithoutSlot("999999999999999999"), "12");
}

}  // namespace
