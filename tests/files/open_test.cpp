// The three opens, the close and the full table, on real files.
#include <gtest/gtest.h>

#include <string>

#include "files/file_table.h"
#include "support/library_test.h"
#include "vesk.h"

namespace {

using vesk_test::FileExists;
using vesk_test::LibraryTest;
using vesk_test::ReadFileBytes;
using vesk_test::SlotIndexOf;
using vesk_test::UsedSlots;
using vesk_test::WriteFileBytes;

using OpenFunction = VeskHandle(VESK_CALL*)(const char*);

struct OpenCase {
  const char* name;
  OpenFunction open;
  bool file_exists;
  bool opens;
  const char* contents_after;  // nullptr: no file afterwards
  std::uint8_t mode;
};

class OpenModeTest : public LibraryTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenModeTest, OpensCreatesOrEmptiesAsItsModeSays) {
  const OpenCase& c = GetParam();
  const std::string path = PathOf("file.bin");
  if (c.file_exists) {
    WriteFileBytes(path, "existing contents");
  }
  const VeskHandle handle = c.open(path.c_str());
  if (!c.opens) {
    EXPECT_EQ(handle, VESK_INVALID_HANDLE);
    EXPECT_EQ(UsedSlots(), 0);
  } else {
    ASSERT_NE(handle, VESK_INVALID_HANDLE);
    ASSERT_NE(handle, 0u);
    const int slot = SlotIndexOf(handle);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(vesk::FileTable[slot].mode, c.mode);
    EXPECT_EQ(vesk::FileTable[slot].position, 0);
    EXPECT_EQ(VeskGetPos(handle), 1);
    EXPECT_EQ(Text(), "0");
    EXPECT_NE(VeskClose(handle), 0);
  }
  if (c.contents_after == nullptr) {
    EXPECT_FALSE(FileExists(path));
  } else {
    EXPECT_EQ(ReadFileBytes(path), c.contents_after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OpenModeTest,
    ::testing::Values(OpenCase{"ReadExisting", &VeskOpenR, true, true, "existing contents", 1},
                      OpenCase{"ReadMissing", &VeskOpenR, false, false, nullptr, 0},
                      OpenCase{"WriteExisting", &VeskOpenW, true, true, "", 2},
                      OpenCase{"WriteMissing", &VeskOpenW, false, true, "", 2},
                      OpenCase{"ReadWriteExisting", &VeskOpenRW, true, true, "existing contents",
                               3},
                      OpenCase{"ReadWriteMissing", &VeskOpenRW, false, true, "", 3}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LibraryTest, ReadWriteOpenStartsAtZeroSoAWriteOverwritesFromTheStart) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "f.txt", "abcdefgh");
  EXPECT_EQ(VeskWrite(handle, "XY", 0, 2), 2u);
  VeskClose(handle);
  EXPECT_EQ(ReadFileBytes(PathOf("f.txt")), "XYcdefgh");
}

TEST_F(LibraryTest, NineteenFailedOpensLeaveEverySlotFree) {
  for (int k = 0; k < VESK_FILE_TABLE_SLOTS; ++k) {
    EXPECT_EQ(VeskOpenR(PathOf("missing").c_str()), VESK_INVALID_HANDLE);
  }
  EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(LibraryTest, OpensOfThingsThatAreNoFileFail) {
  EXPECT_EQ(VeskOpenR(nullptr), VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskOpenR(""), VESK_INVALID_HANDLE);
  // A directory cannot be opened as a file, as on Windows.
  EXPECT_EQ(VeskOpenR(scratch_.path().string().c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskOpenRW(scratch_.path().string().c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskOpenW(scratch_.path().string().c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskOpenRW(PathOf("no-such-directory/file").c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskOpenW(PathOf(std::string(5000, 'n')).c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(LibraryTest, CloseFreesTheSlotForTheNextOpen) {
  const VeskHandle first = MakeAndOpen(&VeskOpenR, "a", "a");
  const VeskHandle second = MakeAndOpen(&VeskOpenR, "b", "b");
  EXPECT_NE(VeskClose(first), 0);
  EXPECT_EQ(SlotIndexOf(first), -1);
  EXPECT_EQ(VeskGetPos(first), 0);
  const VeskHandle third = MakeAndOpen(&VeskOpenR, "c", "c");
  EXPECT_EQ(SlotIndexOf(third), 0);
  EXPECT_EQ(SlotIndexOf(second), 1);
}

TEST_F(LibraryTest, ClosingWhatIsNotOpenReportsZero) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "a", "a");
  EXPECT_NE(VeskClose(handle), 0);
  EXPECT_EQ(VeskClose(handle), 0);  // a double close
  EXPECT_EQ(VeskClose(0), 0);
  EXPECT_EQ(UsedSlots(), 0);
}

class FullTableTest : public LibraryTest {
 protected:
  void FillTable() {
    for (int k = 0; k < vesk::kFileTableSlots; ++k) {
      const VeskHandle handle = VeskOpenRW(PathOf("slot" + std::to_string(k)).c_str());
      ASSERT_NE(handle, VESK_INVALID_HANDLE);
      ASSERT_NE(handle, 0u);
      ASSERT_EQ(SlotIndexOf(handle), k);
    }
  }
};

// Opening first and registering afterwards would empty the file, and leave a
// handle nobody can close that locks it, only to report 0.
TEST_F(FullTableTest, ATwentiethOpenReturnsZeroAndTouchesNoFile) {
  FillTable();
  const std::string kept = PathOf("kept.txt");
  WriteFileBytes(kept, "precious");
  const auto before = vesk_test::TakeSnapshot();
  EXPECT_EQ(VeskOpenW(kept.c_str()), 0u);
  EXPECT_EQ(VeskOpenRW(PathOf("not-created").c_str()), 0u);
  EXPECT_EQ(VeskOpenR(kept.c_str()), 0u);
  EXPECT_TRUE(vesk_test::SameState(before, vesk_test::TakeSnapshot()));
  EXPECT_EQ(ReadFileBytes(kept), "precious");
  EXPECT_FALSE(FileExists(PathOf("not-created")));
}

TEST_F(FullTableTest, TheFileOfARefusedOpenStaysFreeForOthers) {
  FillTable();
  const std::string path = PathOf("free.txt");
  WriteFileBytes(path, "data");
  ASSERT_EQ(VeskOpenW(path.c_str()), 0u);
  VeskClose(vesk::FileTable[4].handle);
  // No hidden handle holds the file: a write-exclusive open succeeds.
  const VeskHandle handle = VeskOpenW(path.c_str());
  EXPECT_NE(handle, VESK_INVALID_HANDLE);
  EXPECT_EQ(SlotIndexOf(handle), 4);
}

#if !defined(_WIN32)
// Linux takes a name's bytes as they are, where Windows refuses them (control
// bytes, < > : " | ? *), drops them (a trailing dot or blank), reads them as
// a device (CON, NUL.txt), splits at them (\\) or reads them in the ANSI code
// page (0xE4 is "a" with diaeresis there, no character of UTF-8 here). Each
// of these opens the file of exactly that name on Linux.
TEST_F(LibraryTest, NamesWindowsRefusesOrReadsOtherwiseAreTakenAsTheyAreOnLinux) {
  for (const char* name :
       {"control\x01byte", "trailing-dot.", "trailing-blank ", "a<b>c", "colon:", "quote\"",
        "pipe|", "question?", "star*", "back\\slash", "CON", "NUL.txt", "\xE4"}) {
    const VeskHandle handle = VeskOpenW(PathOf(name).c_str());
    ASSERT_NE(handle, VESK_INVALID_HANDLE) << name;
    EXPECT_EQ(VeskWrite(handle, name, 0, 1), 1u);
    VeskClose(handle);
    EXPECT_EQ(ReadFileBytes(PathOf(name)), std::string(name, 1)) << name;
  }
  EXPECT_FALSE(FileExists(PathOf("trailing-dot")));
  EXPECT_FALSE(FileExists(PathOf("slash")));
}
#endif

}  // namespace
