// The typical road of a host, through the shipped library's exports only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "vesk.h"
#include "vesk_api.h"

namespace {

// Loaded the way the vesk host loads it: by file name, every export looked
// up by name.
class BlackBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vesk_tool::LoadVeskApi(VESK_LIBRARY_FILE, nullptr, &api_, &error)) << error;
  }

  vesk_tool::VeskApi api_ = {};
  vesk_test::ScratchDirectory scratch_;
};

TEST_F(BlackBoxTest, TheTypicalRoad) {
  const std::string path = scratch_.PathOf("road.bin");
  // The read below covers 1048576 to 1049088, so 4096 bytes stay behind it and the position
  // differs from the size. The pattern repeats every 251 bytes: the byte at 1048576 is 149, not 0
  // as at the start, so a read from the start would show.
  std::string contents(1049088 + 4096, '\0');
  for (std::size_t k = 0; k < contents.size(); ++k) {
    contents[k] = static_cast<char>(k % 251);
  }
  vesk_test::WriteFileBytes(path, contents);

  char number[VESK_NUMBER_BUFFER_SIZE];
  // From here on number is shared with the library: VeskSeek takes its target from it, and the
  // calls below write their results into it. It has to outlive them.
  ASSERT_EQ(api_.DllInit(number), number);
  const VeskHandle handle = api_.VeskOpenRW(path.c_str());
  ASSERT_NE(handle, VESK_INVALID_HANDLE);
  ASSERT_NE(handle, 0u);

  std::strcpy(number, "1048576");
  EXPECT_EQ(api_.VeskSeek(handle), handle);
  EXPECT_STREQ(number, "01048576");

  // The filler 'x' in the extra byte proves that the NUL checked below was stored by VeskRead.
  std::vector<char> buffer(513, 'x');
  EXPECT_EQ(api_.VeskRead(handle, buffer.data(), 0, 512), 512u);
  EXPECT_EQ(std::string(buffer.data(), 512), contents.substr(1048576, 512));
  EXPECT_EQ(buffer[512], '\0');

  // The read moved the position on by 512, from 1048576 to 1049088.
  EXPECT_EQ(api_.VeskGetPos(handle), 1);
  EXPECT_STREQ(number, "01049088");

  EXPECT_EQ(api_.VeskGetSiz(handle), contents.size());
  EXPECT_STREQ(number, "01053184");

  EXPECT_NE(api_.VeskClose(handle), 0);
  // A closed handle is no longer found, so the result is 0 instead of the 1 above.
  EXPECT_EQ(api_.VeskGetPos(handle), 0);
}

TEST_F(BlackBoxTest, WritingSeekingAndEndingAFile) {
  const std::string path = scratch_.PathOf("made.bin");
  char number[VESK_NUMBER_BUFFER_SIZE];
  api_.DllInit(number);
  const VeskHandle writer = api_.VeskOpenW(path.c_str());
  ASSERT_NE(writer, VESK_INVALID_HANDLE);
  EXPECT_EQ(api_.VeskWrite(writer, "0123456789", 0, 10), 10u);
  // Seeking back to 4 before VeskSetEOF cuts the ten bytes written down to "0123".
  std::strcpy(number, "4");
  api_.VeskSeek(writer);
  EXPECT_STREQ(number, "04");
  EXPECT_NE(api_.VeskSetEOF(writer), 0);
  // Nothing else may open the file while VeskOpenW holds it.
  EXPECT_EQ(api_.VeskOpenR(path.c_str()), VESK_INVALID_HANDLE);
  EXPECT_NE(api_.VeskClose(writer), 0);
  EXPECT_EQ(vesk_test::ReadFileBytes(path), "0123");

  const VeskHandle reader = api_.VeskOpenR(path.c_str());
  EXPECT_EQ(api_.VeskGetSiz(reader), 4u);
  EXPECT_STREQ(number, "04");
  // A handle from VeskOpenR takes no data: the count is 0.
  EXPECT_EQ(api_.VeskWrite(reader, "x", 0, 1), 0u);
  api_.VeskClose(reader);
}

}  // namespace
