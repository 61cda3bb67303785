// ShowString and ShowHexString, seen through the message-box seam.
#include "diagnostics/displays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system.h"
#include "support/box_test.h"
#include "support/guarded_memory.h"
#include "support/library_state.h"
#include "support/message_box_recorder.h"
#include "vesk.h"

namespace {

using vesk_test::LastMessageBox;

using DisplaysTest = vesk_test::BoxTest;

std::string Hex2(unsigned value) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", value & 0xFFu);
  return digits;
}

std::string Hex8(std::uintptr_t value) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(value & 0xFFFFFFFFu));
  return digits;
}

// The row as the layout describes it, built independently of the library.
std::string ExpectedRow(const unsigned char* row) {
  std::string line = Hex8(reinterpret_cast<std::uintptr_t>(row)) + "    ";
  for (int k = 0; k < 16; ++k) {
    line += Hex2(row[k]) + "  ";
  }
  line += "  *";
  for (int k = 0; k < 16; ++k) {
    line += row[k] >= 0x20 && row[k] <= 0x7E ? static_cast<char>(row[k]) : '_';
  }
  return line + "*\n";
}

TEST_F(DisplaysTest, ShowStringPassesTheTextOnUnchanged) {
  const char text[] = "any\ttext\r\nat all";
  vesk::ShowString(text, "Caption");
  EXPECT_EQ(LastMessageBox().text_address, text);
  EXPECT_EQ(LastMessageBox().caption, "Caption");
  EXPECT_EQ(LastMessageBox().style, vesk::platform::kMbOkCancel);
}

TEST_F(DisplaysTest, OnlyANullCaptionSelectsTheDefault) {
  vesk::ShowString("t", nullptr);
  EXPECT_EQ(LastMessageBox().caption, "Stringanzeige ");
  vesk::ShowString("t", "");
  EXPECT_FALSE(LastMessageBox().caption_is_null);
  EXPECT_EQ(LastMessageBox().caption, "");
  const unsigned char bytes[16] = {};
  vesk::ShowHexString(bytes, 16, nullptr);
  EXPECT_EQ(LastMessageBox().caption, "Hex-Stringanzeige ");
  vesk::ShowHexString(bytes, 16, "");
  EXPECT_EQ(LastMessageBox().caption, "");
}

TEST_F(DisplaysTest, TheHexViewOfTheWorkedExample) {
  alignas(16) unsigned char bytes[16];
  std::memcpy(bytes, "Hello, world!\r\n", 16);  // the 16th byte is the NUL
  vesk::ShowHexString(bytes, 16, "Puffer");
  const std::string expected =
      Hex8(reinterpret_cast<std::uintptr_t>(bytes)) +
      "    48  65  6C  6C  6F  2C  20  77  6F  72  6C  64  21  0D  0A  00    *Hello, world!___*\n";
  EXPECT_EQ(LastMessageBox().text, expected);
  EXPECT_EQ(LastMessageBox().caption, "Puffer");
  EXPECT_EQ(LastMessageBox().style, vesk::platform::kMbOkCancel);
}

struct RowCase {
  std::uint32_t length;
  int rows;
};

class HexViewRowsTest : public DisplaysTest, public ::testing::WithParamInterface<RowCase> {};

// The readable memory ends right after the bytes the view may read: the
// length rounded up to 16, at most 128.
TEST_P(HexViewRowsTest, ShowsWholeRowsAndReadsNoMoreThanThem) {
  vesk_test::GuardedMemory memory;
  const std::size_t readable = static_cast<std::size_t>(GetParam().rows) * 16;
  unsigned char* start = memory.Tail(readable);
  for (std::size_t k = 0; k < readable; ++k) {
    start[k] = static_cast<unsigned char>(k * 13);
  }
  vesk::ShowHexString(start, GetParam().length, nullptr);
  std::string expected;
  for (int row = 0; row < GetParam().rows; ++row) {
    expected += ExpectedRow(start + 16 * row);
  }
  EXPECT_EQ(LastMessageBox().calls, 1);
  EXPECT_EQ(LastMessageBox().text, expected);
  EXPECT_EQ(LastMessageBox().text.size(), static_cast<std::size_t>(GetParam().rows) * 97);
}

INSTANTIATE_TEST_SUITE_P(Lengths, HexViewRowsTest,
                         ::testing::Values(RowCase{0, 0}, RowCase{1, 1}, RowCase{15, 1},
                                           RowCase{16, 1}, RowCase{17, 2}, RowCase{32, 2},
                                           RowCase{112, 7}, RowCase{113, 8}, RowCase{128, 8},
                                           RowCase{129, 8}, RowCase{0xFFFFFFFFu, 8}));

TEST_F(DisplaysTest, TheCharacterColumnShowsPrintableAsciiOnly) {
  alignas(16) const unsigned char bytes[16] = {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x5F, 0x00,
                                               'A',  'z',  '0',  '~',  0x0A, 0x09, 0xE4, '!'};
  vesk::ShowHexString(bytes, 16, nullptr);
  const std::string& text = LastMessageBox().text;
  EXPECT_EQ(text.substr(79, 16), "_ ~_____Az0~___!");
  EXPECT_EQ(text.substr(12 + 4 * 6, 2), "5F");  // 0x5F is told apart by its digits only
}

TEST_F(DisplaysTest, AnUnalignedStartIsShownAsItIs) {
  alignas(16) unsigned char bytes[64] = {};
  const unsigned char* start = bytes + 3;
  vesk::ShowHexString(start, 40, nullptr);
  const std::string& text = LastMessageBox().text;
  ASSERT_EQ(text.size(), 3u * 97);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(text.substr(static_cast<std::size_t>(row) * 97, 8),
              Hex8(reinterpret_cast<std::uintptr_t>(start) + 16u * static_cast<unsigned>(row)));
  }
}

TEST_F(DisplaysTest, TheRegisterTextHasSixLinesOfFifteenCharacters) {
  const std::uint32_t values[6] = {0x1234ABCD, 0, 0xFFFFFFFF, 0xBEEF, 0x402010, 0x12FF80};
  char text[91];
  vesk::BuildRegisterText(values, text);
  EXPECT_STREQ(text,
               "EAX = 1234ABCD\nEBX = 00000000\nECX = FFFFFFFF\nEDX = 0000BEEF\n"
               "EDI = 00402010\nESI = 0012FF80\n");
  EXPECT_EQ(std::strlen(text), 90u);
}

TEST_F(DisplaysTest, OkAndAFailedBoxReturnWithTheLibrarysStateUntouched) {
  char buffer[VESK_NUMBER_BUFFER_SIZE];
  vesk_test::MarkLibraryState(buffer);
  const auto before = vesk_test::TakeSnapshot();
  const unsigned char bytes[32] = {1, 2, 3};
  for (const std::int32_t answer : {vesk::platform::kIdOk, 0}) {
    vesk_test::AnswerMessageBoxesWith(answer);
    vesk::ShowString("text", nullptr);
    vesk::ShowHexString(bytes, 32, nullptr);
    const std::uint32_t values[6] = {};
    ShowRegisterValues(values);
    EXPECT_EQ(LastMessageBox().calls, 3);
  }
  EXPECT_TRUE(vesk_test::SameState(before, vesk_test::TakeSnapshot()));
}

// The code around a display may be about to report the thread's error code
// (errno, GetLastError): a box that sets one of its own, as a system's box
// may, or that cannot be shown, leaves the code as it was.
TEST_F(DisplaysTest, EveryDisplayLeavesTheThreadsErrorCodeAsItWas) {
  constexpr std::uint32_t kCallersCode = 0x20005EED;
  const unsigned char bytes[32] = {1, 2, 3};
  const std::uint32_t values[6] = {};
  for (const std::int32_t answer : {vesk::platform::kIdOk, 0}) {
    vesk_test::AnswerMessageBoxesWith(answer);
    vesk_test::LeaveErrorCodeAfterBoxes(5);
    vesk::platform::RestoreErrorCode(kCallersCode);
    vesk::ShowString("text", nullptr);
    EXPECT_EQ(vesk::platform::CurrentErrorCode(), kCallersCode) << "ShowString " << answer;
    vesk::ShowHexString(bytes, 32, nullptr);
    EXPECT_EQ(vesk::platform::CurrentErrorCode(), kCallersCode) << "ShowHexString " << answer;
    ShowRegisterValues(values);
    EXPECT_EQ(vesk::platform::CurrentErrorCode(), kCallersCode) << "ShowRegisters " << answer;
    EXPECT_EQ(LastMessageBox().calls, 3);
  }
}

// Each box answer in a process of its own, which exits with a code of the
// test's after the display returns: Cancel must end the process with 0 at
// once, and every other answer must come back. So an early exit with 0 on
// OK is told apart from a return.
constexpr int kReturned = 3;

struct BoxAnswerCase {
  const char* display;
  std::int32_t answer;
  int exit_code;
};

class DisplaysDeathTest : public DisplaysTest,
                          public ::testing::WithParamInterface<BoxAnswerCase> {};

void ShowOne(const std::string& display) {
  static const unsigned char bytes[16] = {};
  if (display == "ShowString") {
    vesk::ShowString("text", nullptr);
  } else if (display == "ShowHexString") {
    vesk::ShowHexString(bytes, 16, "c");
  } else {
    ShowRegisters();
  }
}

void SayTheExitHandlerRan() {
  std::fputs(" and the exit handler ran", stderr);
}

// What the process writes to standard error: after a return, the host's
// buffered output and its exit handler once it exits; after Cancel nothing
// at all, since the process ends at once, as ExitProcess ends it. (Windows'
// runtime may still flush its buffers when the process goes away.)
const char* StandardErrorAfter(const BoxAnswerCase& c) {
  if (c.exit_code == kReturned) {
    return "buffered output and the exit handler ran";
  }
#if defined(_WIN32)
  return "";
#else
  return "^$";
#endif
}

TEST_P(DisplaysDeathTest, CancelEndsTheProcessWithZeroAndEveryOtherAnswerReturns) {
  const BoxAnswerCase c = GetParam();
  EXPECT_EXIT(
      {
        static char buffer[256];
        std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
        std::fputs("buffered output", stderr);
        std::atexit(SayTheExitHandlerRan);
        vesk_test::AnswerMessageBoxesWith(c.answer);
        ShowOne(c.display);
        std::exit(kReturned);
      },
      ::testing::ExitedWithCode(c.exit_code), StandardErrorAfter(c))
      << c.display << " answered " << c.answer;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DisplaysDeathTest,
    ::testing::Values(BoxAnswerCase{"ShowString", vesk::platform::kIdCancel, 0},
                      BoxAnswerCase{"ShowString", vesk::platform::kIdOk, kReturned},
                      BoxAnswerCase{"ShowString", 0, kReturned},
                      BoxAnswerCase{"ShowHexString", vesk::platform::kIdCancel, 0},
                      BoxAnswerCase{"ShowHexString", vesk::platform::kIdOk, kReturned},
                      BoxAnswerCase{"ShowHexString", 0, kReturned},
                      BoxAnswerCase{"ShowRegisters", vesk::platform::kIdCancel, 0},
                      BoxAnswerCase{"ShowRegisters", vesk::platform::kIdOk, kReturned},
                      BoxAnswerCase{"ShowRegisters", 0, kReturned}));

}  // namespace
