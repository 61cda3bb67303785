// VeskGetSiz, VeskGetPos and VeskSetEOF.
#include <gtest/gtest.h>

#include <string>

#include "files/file_table.h"
#include "platform/system.h"
#include "support/library_test.h"
#include "vesk.h"

namespace {

using vesk_test::FileSize;
using vesk_test::LibraryTest;

struct SizeCase {
  std::size_t bytes;
  // The decimal digits, with one zero in front when their count is odd: 100 has three digits and
  // gives "0100", 1000 has four and stays as it is. A size of 0 is the exception and gives a
  // single "0".
  const char* text;
};

class GetSizeTest : public LibraryTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(GetSizeTest, ReturnsTheLowHalfAndWritesTheSizeAsText) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", std::string(GetParam().bytes, 'x'));
  // Emptied first, so that the text compared below can only come from the size query.
  ClearText();
  EXPECT_EQ(VeskGetSiz(handle), GetParam().bytes);
  EXPECT_EQ(Text(), GetParam().text);
  EXPECT_TRUE(OnlyTextWritten());
}

INSTANTIATE_TEST_SUITE_P(Sizes, GetSizeTest,
                         ::testing::Values(SizeCase{0, "0"}, SizeCase{5, "05"},
                                           SizeCase{100, "0100"}, SizeCase{1000, "1000"},
                                           SizeCase{65537, "065537"}));

TEST_F(LibraryTest, GetSizeServesAnyHandleTheSystemKnowsAndMovesNothing) {
  vesk_test::WriteFileBytes(PathOf("f"), "12345678");
  // Opened through the platform layer and not through an export, so the size query has to work
  // from the system's handle alone.
  const vesk::platform::Handle handle =
      vesk::platform::OpenSystemFile(PathOf("f").c_str(), vesk::platform::kGenericRead,
                                     vesk::platform::kShareRead, vesk::platform::kOpenExisting);
  EXPECT_EQ(VeskGetSiz(handle), 8u);
  EXPECT_EQ(Text(), "08");
  // One byte for the data and one for the NUL that VeskRead stores behind what it read.
  char byte[2] = {};
  EXPECT_EQ(VeskRead(handle, byte, 0, 1), 1u);  // the pointer is still at 0
  EXPECT_EQ(byte[0], '1');
  vesk::platform::CloseSystemHandle(handle);
}

// The failure value is also the low half of real sizes; the empty text,
// which no size renders as, tells the host which it is.
TEST_F(LibraryTest, AFailedSizeQueryLeavesAnEmptyText) {
  // A text from before the call, so that the empty one below must be the failed query's work: its
  // NUL replaces the first character and the '1' behind it stays.
  SetText("0100");
  EXPECT_EQ(VeskGetSiz(0x12345678), 0xFFFFFFFFu);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(number_[1], '1');  // nothing behind the NUL was written
}

TEST_F(LibraryTest, GetPosReportsTheTrackedPosition) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", std::string(300, 'p'));
  // The result only says whether there is a position to report; the position itself goes into the
  // text. So a position of 0 still returns 1.
  EXPECT_EQ(VeskGetPos(handle), 1);
  EXPECT_EQ(Text(), "0");
  char buffer[101];
  VeskRead(handle, buffer, 0, 100);
  EXPECT_EQ(VeskGetPos(handle), 1);
  EXPECT_EQ(Text(), "0100");
}

TEST_F(LibraryTest, GetPosOfAHandleWithoutSlotReturnsZeroAndLeavesTheText) {
  // Unlike a failed size query, which empties the text, a refused GetPos leaves the old one. The
  // host must look at the result before it trusts the text.
  SetText("0123");
  for (const VeskHandle handle : {0u, 0x40u, VESK_INVALID_HANDLE}) {
    EXPECT_EQ(VeskGetPos(handle), 0);
    EXPECT_EQ(Text(), "0123");
  }
}

// The end goes where the seek put the pointer: in front of the old end the
// file is shortened, behind it lengthened with zeros, and at it kept. The
// tracked position stays where it was.
struct EndCase {
  // Becomes the end of the test's name, so it must be unique in the suite and hold only letters,
  // digits and underscores.
  const char* name;
  std::string contents;
  const char* seek;
  std::string after;
};

class SetEndOfFileTest : public LibraryTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SetEndOfFileTest, EndsTheFileAtTheSeekPosition) {
  const EndCase& c = GetParam();
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "f", c.contents);
  SetText(c.seek);
  VeskSeek(handle);
  // Taken after the seek, so the check below shows that setting the end itself moves nothing.
  const std::int64_t position = vesk_test::TrackedPosition(handle);
  EXPECT_NE(VeskSetEOF(handle), 0);
  EXPECT_EQ(VeskGetSiz(handle), c.after.size());
  EXPECT_EQ(vesk_test::TrackedPosition(handle), position);
  VeskClose(handle);
  EXPECT_EQ(vesk_test::ReadFileBytes(PathOf("f")), c.after);
}

// Seeking to 70000 in the 5 bytes of "short" adds 70000 - 5 = 69995 zeros.
INSTANTIATE_TEST_SUITE_P(Ends, SetEndOfFileTest,
                         ::testing::Values(EndCase{"InFrontOfTheEnd", std::string(1000, 'e'),
                                                   "0100", std::string(100, 'e')},
                                           EndCase{"BehindTheEnd", "short", "70000",
                                                   "short" + std::string(69995, '\0')},
                                           EndCase{"AtTheEnd", "kept", "4", "kept"},
                                           EndCase{"AtTheStart", "emptied", "0", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LibraryTest, SetEndOfFileNeedsWriteAccessAndAnOpenHandle) {
  const VeskHandle reader = MakeAndOpen(&VeskOpenR, "f", "contents");
  EXPECT_EQ(VeskSetEOF(reader), 0);
  EXPECT_EQ(VeskSetEOF(0x12345678), 0);
  VeskClose(reader);
  // The reader stands at position 0, so a call that went through would have emptied the file; all
  // 8 bytes are still there.
  EXPECT_EQ(FileSize(PathOf("f")), 8u);
}

TEST_F(LibraryTest, ASecondRegistrationRedirectsEveryRendering) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", "12345");
  char second[32];
  // Filled without a NUL, so the comparison with "05" also shows that the rendering ends its text
  // itself.
  std::memset(second, 'S', sizeof second);
  EXPECT_EQ(DllInit(second), second);
  SetText("kept");
  VeskGetSiz(handle);
  EXPECT_STREQ(second, "05");
  EXPECT_EQ(Text(), "kept");
}

TEST_F(LibraryTest, WithoutANumberBufferNothingIsReadOrWrittenThroughIt) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "f", "0123456789");
  char buffer[8];
  VeskRead(handle, buffer, 0, 3);
  EXPECT_EQ(DllInit(nullptr), nullptr);
  EXPECT_EQ(VeskGetSiz(handle), 10u);
  EXPECT_EQ(VeskGetPos(handle), 0);
  // A seek on a closed handle returns the handle too, so this result does not tell whether the
  // pointer moved; the read below does.
  EXPECT_EQ(VeskSeek(handle), handle);
  // Nothing moved: the next read goes on at byte 3.
  EXPECT_EQ(VeskRead(handle, buffer, 0, 1), 1u);
  EXPECT_EQ(buffer[0], '3');
  EXPECT_EQ(vesk_test::TrackedPosition(handle), 4);
}

}  // namespace
