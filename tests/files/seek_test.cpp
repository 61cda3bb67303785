// VeskSeek: the requested position, the echo, the tracked position.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "files/file_table.h"
#include "platform/system.h"
#include "support/guarded_memory.h"
#include "support/library_test.h"
#include "support/system_probe.h"
#include "vesk.h"

#if !defined(_WIN32)
#include <unistd.h>

#include <cerrno>
#endif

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

// A device that answers every move with 0, as /dev/zero and /dev/null do
// on Linux: the position asked for is the position set, as Windows keeps it
// for NUL, past 4 GiB too, and reads go on from there.
TEST_F(LibraryTest, ADeviceKeepsTheWholePositionAskedFor) {
#if defined(_WIN32)
  const char* const device = "NUL";
#else
  const char* const device = "/dev/zero";
#endif
  const VeskHandle handle = VeskOpenR(device);
  ASSERT_NE(handle, VESK_INVALID_HANDLE);
  for (const char* position : {"4900000000", "4294967296", "01048576", "0"}) {
    SetText(position);
    EXPECT_EQ(VeskSeek(handle), handle);
    const std::string echo = Text();
    EXPECT_EQ(echo, position) << position;
    EXPECT_EQ(VeskGetPos(handle), 1);
    EXPECT_EQ(Text(), echo);
  }
  SetText("4900000000");
  VeskSeek(handle);
  char bytes[17];
  const std::uint32_t read = VeskRead(handle, bytes, 0, 16);
  EXPECT_EQ(vesk_test::TrackedPosition(handle), 4900000000 + read);
  VeskClose(handle);
  // Written on past the form's largest value, the position is rendered
  // with all its digits, which a seek then reads as outside the form:
  // nothing moves, and the echo is that position.
  const VeskHandle sink = VeskOpenRW(device);
  SetText("999999999999999999");
  VeskSeek(sink);
  ASSERT_EQ(VeskWrite(sink, "0123456789abcdef", 0, 16), 16u);
  EXPECT_EQ(VeskGetPos(sink), 1);
  EXPECT_EQ(Text(), "01000000000000000015");
  EXPECT_EQ(VeskSeek(sink), sink);
  EXPECT_EQ(Text(), "01000000000000000015");
  EXPECT_EQ(vesk_test::TrackedPosition(sink), 1000000000000000015);
  VeskClose(sink);
}

#if !defined(_WIN32)
// A pipe has no position to move to: the system refuses the move (ESPIPE),
// the slot keeps the position its reads reached, and the echo says so.
TEST_F(LibraryTest, ASeekOnAPipeIsRefusedAndEchoesThePositionInForce) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const VeskHandle handle = VeskOpenR(("/proc/self/fd/" + std::to_string(ends[0])).c_str());
  ASSERT_NE(handle, VESK_INVALID_HANDLE);
  ASSERT_EQ(write(ends[1], "abcdef", 6), 6);
  char bytes[4];
  ASSERT_EQ(VeskRead(handle, bytes, 0, 3), 3u);
  SetText("05");
  errno = 0;
  EXPECT_EQ(VeskSeek(handle), handle);
  EXPECT_EQ(errno, ESPIPE);
  EXPECT_EQ(Text(), "03");
  EXPECT_EQ(vesk_test::TrackedPosition(handle), 3);
  EXPECT_EQ(VeskRead(handle, bytes, 0, 3), 3u);
  EXPECT_EQ(std::string(bytes, 3), "def");
  VeskClose(handle);
  close(ends[0]);
  close(ends[1]);
}
#endif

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

// What the host wrote and what the seek left, in memory around the number
// buffer whose bytes all differ, so that a byte written in front of the
// buffer or behind the echo's NUL, or a copy shifted by one, shows.
struct EchoCase {
  std::string text;
  bool moved;  // false: the handle is not open, and nothing may move
};

void PrintTo(const EchoCase& echo_case, std::ostream* out) {
  *out << '"' << echo_case.text << (echo_case.moved ? "\" on an open file" : "\" on no open file");
}

std::vector<EchoCase> EchoCases() {
  const std::string row = "12345678901234567890";
  std::vector<EchoCase> cases;
  for (std::size_t length = 1; length <= row.size(); ++length) {
    cases.push_back({row.substr(0, length), true});
    cases.push_back({row.substr(0, length), false});
  }
  // Text that is read the general way.
  for (const char* text : {"128 45", "0123", " 5", "0000000000000000000000000001"}) {
    cases.push_back({text, true});
    cases.push_back({text, false});
  }
  return cases;
}

// The library's rendering of a position.
std::string Rendering(std::int64_t position) {
  std::string text = std::to_string(position);
  return position != 0 && text.size() % 2 == 1 ? "0" + text : text;
}

class SeekEchoTest : public SeekTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(SeekEchoTest, TouchesNoByteInFrontOfTheBufferOrBehindTheEchosNul) {
  constexpr std::size_t kFront = 16;
  unsigned char memory[kFront + 48];
  for (std::size_t k = 0; k < sizeof memory; ++k) {
    memory[k] = static_cast<unsigned char>(k * 7 + 3);
  }
  char* const buffer = reinterpret_cast<char*>(memory) + kFront;
  std::memcpy(buffer, GetParam().text.c_str(), GetParam().text.size() + 1);
  unsigned char before[sizeof memory];
  std::memcpy(before, memory, sizeof memory);
  DllInit(buffer);
  const VeskHandle handle = GetParam().moved ? handle_ : 0x12345678u;
  EXPECT_EQ(VeskSeek(handle), handle);
  DllInit(number_);
  const std::string echo = buffer;
  if (GetParam().moved) {
    EXPECT_EQ(echo, Rendering(Tracked()));
  } else {
    EXPECT_EQ(echo, "");  // the system cannot say where a handle that is not open stands
  }
  for (std::size_t k = 0; k < kFront; ++k) {
    ASSERT_EQ(memory[k], before[k]) << "byte " << k << " in front of the buffer";
  }
  for (std::size_t k = kFront + echo.size() + 1; k < sizeof memory; ++k) {
    ASSERT_EQ(memory[k], before[k])
        << "byte " << k - kFront << " of the buffer, behind \"" << echo << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, SeekEchoTest, ::testing::ValuesIn(EchoCases()));

// The host gives 21 bytes and not one more: with them ending where memory
// stops being readable, no seek of any text reaches past them.
TEST_F(SeekTest, ReadsNothingBehindTheBuffersTwentyOneBytes) {
  const vesk_test::GuardedMemory memory;
  char* const buffer = reinterpret_cast<char*>(memory.Tail(VESK_NUMBER_BUFFER_SIZE));
  const std::string row = "12345678901234567890";
  for (std::size_t length = 0; length <= row.size(); ++length) {
    std::memset(buffer, '7', VESK_NUMBER_BUFFER_SIZE);
    std::memcpy(buffer, row.c_str(), length);
    buffer[length] = '\0';
    DllInit(buffer);
    EXPECT_EQ(VeskSeek(handle_), handle_);
    EXPECT_EQ(std::string(buffer), Rendering(Tracked())) << length << " digits";
  }
  DllInit(number_);
}

}  // namespace
