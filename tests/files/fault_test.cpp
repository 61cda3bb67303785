// Faults from outside: full disks, size limits, files that go away while
// open, handles used after their close, counts far larger than the file.
// Each has a defined result, and nothing is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "files/file_table.h"
#include "support/guarded_memory.h"
#include "support/library_test.h"
#include "vesk.h"

#if !defined(_WIN32)
#include <sys/stat.h>

#include "support/file_size_limit.h"
#endif

namespace {

using vesk_test::LibraryTest;
using vesk_test::ReadFileBytes;
using vesk_test::SlotIndexOf;

std::int64_t Tracked(VeskHandle handle) {
  return vesk::FileTable[SlotIndexOf(handle)].position;
}

// /dev/full takes no byte: Linux and Wine both answer "disk full".
TEST_F(LibraryTest, AWriteToAFullDiskReportsZeroAndKeepsThePosition) {
  const VeskHandle handle = VeskOpenRW("/dev/full");
  if (handle == VESK_INVALID_HANDLE) {
    GTEST_SKIP() << "this system has no /dev/full";
  }
  EXPECT_EQ(VeskWrite(handle, "data", 0, 4), 0u);
  EXPECT_EQ(Tracked(handle), 0);
  EXPECT_EQ(VeskGetPos(handle), 1);
  EXPECT_EQ(Text(), "0");
  EXPECT_NE(VeskClose(handle), 0);
}

#if !defined(_WIN32)
TEST_F(LibraryTest, AWriteStoppedByASizeLimitReportsWhatLandedAndTracksIt) {
  const VeskHandle handle = VeskOpenW(PathOf("limited").c_str());
  const std::string bytes(1500, 'w');
  std::uint32_t written = 0;
  std::uint32_t more = 0;
  {
    vesk_test::FileSizeLimit limit(1000);
    written = VeskWrite(handle, bytes.data(), 0, 1500);
    more = VeskWrite(handle, bytes.data(), 0, 10);
  }
  EXPECT_EQ(written, 1000u);
  EXPECT_EQ(more, 0u);
  EXPECT_EQ(Tracked(handle), 1000);
  EXPECT_EQ(VeskGetSiz(handle), 1000u);
  VeskClose(handle);
  EXPECT_EQ(ReadFileBytes(PathOf("limited")), std::string(1000, 'w'));
}

// Windows keeps a read-only file even from an administrator; the POSIX
// layer does the same for a file without write permission.
TEST_F(LibraryTest, AReadOnlyFileRefusesWritingOpensAndKeepsItsBytes) {
  const std::string path = PathOf("read-only");
  vesk_test::WriteFileBytes(path, "keep");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(VeskOpenW(path.c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(VeskOpenRW(path.c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(vesk_test::UsedSlots(), 0);
  EXPECT_EQ(ReadFileBytes(path), "keep");
}
#endif

// POSIX lets a file be deleted or renamed while open, and the open handle
// goes on with the file; Windows refuses both while the file is open
// without delete sharing. Either way no byte is lost.
TEST_F(LibraryTest, AFileDeletedWhileOpenKeepsWorkingThroughItsHandle) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "doomed", "0123456789");
  std::error_code error;
  const bool deleted = std::filesystem::remove(PathOf("doomed"), error);
#if defined(_WIN32)
  EXPECT_FALSE(deleted) << "Windows refuses to delete a file that is open";
#else
  EXPECT_TRUE(deleted);
#endif
  EXPECT_EQ(VeskWrite(handle, "ab", 0, 2), 2u);
  char buffer[16] = {};
  EXPECT_EQ(VeskRead(handle, buffer, 0, 8), 8u);
  EXPECT_STREQ(buffer, "23456789");
  EXPECT_EQ(VeskGetSiz(handle), 10u);
  EXPECT_NE(VeskClose(handle), 0);
  EXPECT_EQ(vesk_test::FileExists(PathOf("doomed")), !deleted);
}

TEST_F(LibraryTest, AFileRenamedWhileOpenTakesTheHandlesWritesAlong) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "before", "0123");
  std::error_code error;
  std::filesystem::rename(PathOf("before"), PathOf("after"), error);
  const bool renamed = !error;
#if defined(_WIN32)
  EXPECT_FALSE(renamed) << "Windows refuses to rename a file that is open";
#else
  EXPECT_TRUE(renamed);
#endif
  EXPECT_EQ(VeskWrite(handle, "XY", 0, 2), 2u);
  VeskClose(handle);
  EXPECT_EQ(ReadFileBytes(PathOf(renamed ? "after" : "before")), "XY23");
}

TEST_F(LibraryTest, AHandleUsedAfterItsCloseIsRefusedEverywhere) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "f", "contents");
  ASSERT_NE(VeskClose(handle), 0);
  char buffer[16];
  EXPECT_EQ(VeskRead(handle, buffer, 0, 8), 0u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(VeskWrite(handle, "x", 0, 1), 0u);
  EXPECT_EQ(VeskGetSiz(handle), 0xFFFFFFFFu);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(VeskGetPos(handle), 0);
  SetText("5");
  EXPECT_EQ(VeskSeek(handle), handle);
  EXPECT_EQ(VeskSetEOF(handle), 0);
  EXPECT_EQ(VeskClose(handle), 0);
  EXPECT_EQ(ReadFileBytes(PathOf("f")), "contents");
}

// The file ends long before the count, and nothing is stored past the NUL.
// Windows checks the whole count's memory before it reads and may refuse the
// read instead (0 bytes, the NUL at the transfer address).
TEST_F(LibraryTest, AHugeReadCountStopsAtTheEndOfTheFile) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "small", "0123456789");
  vesk_test::GuardedMemory memory;
  unsigned char* buffer = memory.Tail(11);
  const std::uint32_t read = VeskRead(handle, buffer, 0, 0xFFFFFFFFu);
#if defined(_WIN32)
  EXPECT_TRUE(read == 10u || read == 0u) << read;
#else
  EXPECT_EQ(read, 10u);
#endif
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), std::string("0123456789", read));
  EXPECT_EQ(buffer[read], 0);
  EXPECT_EQ(Tracked(handle), static_cast<std::int64_t>(read));
}

}  // namespace
