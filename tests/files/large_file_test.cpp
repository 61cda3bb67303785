// Sizes and positions past 4 GiB, on sparse files.
#include <gtest/gtest.h>

#include <string>

#include "files/file_table.h"
#include "support/library_test.h"
#include "vesk.h"

namespace {

using vesk_test::LibraryTest;

constexpr std::uint64_t kFourGiB = 4294967296ULL;

struct LargeSizeCase {
  std::uint64_t size;
  std::uint32_t low;
  const char* text;
};

class LargeSizeTest : public LibraryTest, public ::testing::WithParamInterface<LargeSizeCase> {};

TEST_P(LargeSizeTest, ReturnsTheLowHalfWhileTheTextCarriesTheWholeSize) {
  vesk_test::MakeSparseFile(PathOf("sparse"), GetParam().size, 'z');
  const VeskHandle handle = VeskOpenR(PathOf("sparse").c_str());
  ASSERT_NE(handle, VESK_INVALID_HANDLE);
  // The return value holds just the size modulo 2^32, so 4294967301 comes back as 5 and exactly 4
  // GiB as 0; the text is what tells such a file from a tiny or empty one.
  EXPECT_EQ(VeskGetSiz(handle), GetParam().low);
  EXPECT_EQ(Text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeSizeTest,
                         ::testing::Values(LargeSizeCase{kFourGiB - 1, 0xFFFFFFFFu, "4294967295"},
                                           LargeSizeCase{kFourGiB, 0, "4294967296"},
                                           LargeSizeCase{kFourGiB + 5, 5, "4294967301"}));

TEST_F(LibraryTest, ASeekPastFourGibibytesReachesTheRightByte) {
  vesk_test::MakeSparseFile(PathOf("sparse"), kFourGiB + 100, 'z');
  const VeskHandle handle = VeskOpenRW(PathOf("sparse").c_str());
  // VeskSeek takes its target from the text, so this has to come before the call; the target is 4
  // GiB + 5.
  SetText("4294967301");
  EXPECT_EQ(VeskSeek(handle), handle);
  EXPECT_EQ(Text(), "4294967301");
  EXPECT_EQ(VeskWrite(handle, "marker", 0, 6), 6u);
  EXPECT_EQ(VeskGetPos(handle), 1);
  // The write moved the position by its 6 bytes, from 4294967301 to 4294967307.
  EXPECT_EQ(Text(), "4294967307");
  VeskClose(handle);
  // The range starts one byte before the marker and ends one after it, so a write shifted by a
  // byte would show. The explicit length 8 keeps the zero bytes, at which a plain literal would
  // stop.
  EXPECT_EQ(vesk_test::ReadFileRange(PathOf("sparse"), kFourGiB + 4, 8),
            std::string("\0marker\0", 8));
}

TEST_F(LibraryTest, ReadsCarryTheTrackedPositionAcrossTheFourGibibyteMark) {
  vesk_test::MakeSparseFile(PathOf("sparse"), kFourGiB + 2, 'z');
  const VeskHandle handle = VeskOpenR(PathOf("sparse").c_str());
  SetText("4294967295");
  VeskSeek(handle);
  char buffer[8] = {};
  // Three bytes remain from offset 4294967295 to the end at 4294967298, so asking for 4 gives 3,
  // and the last of them is the 'z' at the file's end.
  EXPECT_EQ(VeskRead(handle, buffer, 0, 4), 3u);
  EXPECT_EQ(buffer[2], 'z');
  EXPECT_EQ(VeskGetPos(handle), 1);
  EXPECT_EQ(Text(), "4294967298");
}

TEST_F(LibraryTest, SetEndOfFileMakesAFileLargerThanFourGibibytes) {
  const VeskHandle handle = VeskOpenW(PathOf("grown").c_str());
  SetText("4294967301");
  // The new file is still empty, so this places the position far past its end, and VeskSetEOF then
  // makes that position the size.
  VeskSeek(handle);
  EXPECT_NE(VeskSetEOF(handle), 0);
  EXPECT_EQ(VeskGetSiz(handle), 5u);
  EXPECT_EQ(Text(), "4294967301");
  VeskClose(handle);
  EXPECT_EQ(vesk_test::FileSize(PathOf("grown")), kFourGiB + 5);
}

}  // namespace
