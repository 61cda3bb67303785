// SnapMemory and DumpMemory, checked byte for byte in the files they write.
#include "diagnostics/memory_dumps.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/system.h"
#include "support/library_state.h"
#include "support/scratch_directory.h"
#include "vesk.h"

namespace {

using vesk::DumpClose;
using vesk::DumpMemory;
using vesk::DumpOpen;
using vesk::DumpWrite;
using vesk::SnapMemory;
using vesk_test::FileExists;
using vesk_test::ReadFileBytes;

constexpr std::uint32_t kBuf1 = 0x42554631;  // 'BUF1'

// An address some bytes away, also in front of an object, without pointer
// arithmetic outside it.
const void* Offset(const void* address, int bytes) {
  return reinterpret_cast<const void*>(
      reinterpret_cast<std::uintptr_t>(address) +
      static_cast<std::uintptr_t>(static_cast<std::intptr_t>(bytes)));
}

// The files go to the current directory, so each test works in its own.
class MemoryDumpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vesk_test::ResetLibraryState();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path());
  }
  void TearDown() override {
    vesk_test::ResetLibraryState();
    std::filesystem::current_path(previous_);
  }

  vesk_test::ScratchDirectory scratch_;
  std::filesystem::path previous_;
};

std::string Header(const char id[4]) {
  return std::string("\r\n    Dump. Id=") + std::string(id, 4) + " \r\n";
}

// The dump line as the layout describes it, built independently.
std::string ExpectedLine(const unsigned char* row) {
  char line[128];
  std::snprintf(line, sizeof line,
                "%08X  %02X%02X %02X%02X %02X%02X %02X%02X  %02X%02X %02X%02X %02X%02X %02X%02X"
                "          *",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(row) & 0xFFFFFFFFu), row[0],
                row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9], row[10],
                row[11], row[12], row[13], row[14], row[15]);
  std::string text = line;
  for (int k = 0; k < 16; ++k) {
    text += row[k] < 0x20 ? '_' : static_cast<char>(row[k]);
  }
  return text + "*  \r\n";
}

TEST_F(MemoryDumpsTest, TheWorkedExampleGivesA104ByteFile) {
  alignas(16) unsigned char bytes[16];
  std::memcpy(bytes, "Hello, world!\r\n", 16);
  DumpMemory(bytes, bytes + 15, kBuf1, DumpOpen | DumpWrite | DumpClose);
  char address[9];
  std::snprintf(address, sizeof address, "%08X",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bytes) & 0xFFFFFFFFu));
  EXPECT_EQ(ReadFileBytes("SnapFile00.txt"),
            "\r\n    Dump. Id=BUF1 \r\n" + std::string(address) +
                "  4865 6C6C 6F2C 2077  6F72 6C64 210D 0A00          *Hello, world!___*  \r\n");
  EXPECT_EQ(vesk_test::FileSize("SnapFile00.txt"), 104u);
  EXPECT_EQ(vesk::DumpHandle, 0u);
}

// The text column shows every byte below a blank as an underscore, and
// every other byte as it is.
TEST_F(MemoryDumpsTest, TheTextColumnShowsEachByteBelowABlankAsAnUnderscore) {
  alignas(16) const unsigned char bytes[16] = {0x1F, 0x20, 0x00, 0x7F, 0x80, 0xFF, 'z', '~',
                                               0x01, 0x0D, 0x0A, 0x09, 'a',  'b',  'c', 'd'};
  DumpMemory(bytes, bytes + 15, kBuf1, DumpOpen | DumpWrite | DumpClose);
  const std::string dump = ReadFileBytes("SnapFile00.txt");
  ASSERT_GE(dump.size(), 21u);
  EXPECT_EQ(dump.substr(dump.size() - 21), "_ _\x7F\x80\xFFz~____abcd*  \r\n");
}

struct RowsCase {
  int end_offset;  // end = start + end_offset
  int rows;
};

class DumpRowsTest : public MemoryDumpsTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(DumpRowsTest, WritesOneLinePerSixteenBytesFromStart) {
  alignas(16) unsigned char memory[96];
  for (int k = 0; k < 96; ++k) {
    memory[k] = static_cast<unsigned char>(k * 11 + 3);
  }
  const unsigned char* start = memory + 5;  // rows are not aligned
  DumpMemory(start, Offset(start, GetParam().end_offset), kBuf1, 7);
  std::string expected = Header("BUF1");
  for (int row = 0; row < GetParam().rows; ++row) {
    expected += ExpectedLine(start + 16 * row);
  }
  EXPECT_EQ(ReadFileBytes("SnapFile00.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, DumpRowsTest,
                         ::testing::Values(RowsCase{-1, 0}, RowsCase{-40, 0}, RowsCase{0, 1},
                                           RowsCase{15, 1}, RowsCase{16, 2}, RowsCase{47, 3},
                                           RowsCase{48, 4}));

TEST_F(MemoryDumpsTest, ZeroBytesOfTheIdBecomeNulBytesOfTheHeader) {
  const unsigned char bytes[16] = {};
  DumpMemory(bytes, Offset(bytes, -1), 0x41004300, 7);
  const std::string file = ReadFileBytes("SnapFile00.txt");
  EXPECT_EQ(file.size(), 22u);
  EXPECT_EQ(file, Header(std::string("A\0C\0", 4).c_str()));
}

TEST_F(MemoryDumpsTest, SeveralDumpsCollectBetweenOneOpenAndOneClose) {
  const unsigned char first[16] = {'o', 'n', 'e'};
  const unsigned char second[32] = {'t', 'w', 'o'};
  DumpMemory(nullptr, nullptr, 0, DumpOpen);
  DumpMemory(first, first + 15, 0x31313131, DumpWrite);
  DumpMemory(second, second + 16, 0x32323232, DumpWrite | DumpClose);
  EXPECT_EQ(vesk::DumpHandle, 0u);
  EXPECT_EQ(ReadFileBytes("SnapFile00.txt"), Header("1111") + ExpectedLine(first) + Header("2222") +
                                                 ExpectedLine(second) + ExpectedLine(second + 16));
  // 3, then 6: open with the first dump, close with the last.
  DumpMemory(first, first + 15, 0x41414141, DumpOpen | DumpWrite);
  DumpMemory(first, first + 15, 0x42424242, DumpWrite | DumpClose);
  EXPECT_EQ(ReadFileBytes("SnapFile00.txt"),
            Header("AAAA") + ExpectedLine(first) + Header("BBBB") + ExpectedLine(first));
}

TEST_F(MemoryDumpsTest, OpenAndCloseAloneLeaveAnEmptyClosedFile) {
  vesk_test::WriteFileBytes("SnapFile00.txt", "old dump");
  DumpMemory(nullptr, nullptr, 0, DumpOpen | DumpClose);
  EXPECT_EQ(ReadFileBytes("SnapFile00.txt"), "");
  EXPECT_EQ(vesk::DumpHandle, 0u);
}

// Only the low three bits of the flags count: with none of them set a call
// does nothing, with all of them it opens, writes and closes, whatever the
// bits above.
struct FlagsCase {
  std::uint32_t flags;
  bool writes_a_dump;
};

class DumpFlagsTest : public MemoryDumpsTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(DumpFlagsTest, OnlyTheLowThreeBitsCount) {
  const unsigned char bytes[16] = {'x'};
  DumpMemory(bytes, bytes + 15, kBuf1, GetParam().flags);
  if (GetParam().writes_a_dump) {
    EXPECT_EQ(ReadFileBytes("SnapFile00.txt"), Header("BUF1") + ExpectedLine(bytes));
  } else {
    EXPECT_FALSE(FileExists("SnapFile00.txt"));
  }
  EXPECT_EQ(vesk::DumpHandle, 0u);
}

INSTANTIATE_TEST_SUITE_P(Flags, DumpFlagsTest,
                         ::testing::Values(FlagsCase{0u, false}, FlagsCase{8u, false},
                                           FlagsCase{0xFFFFFFF8u, false}, FlagsCase{7u, true},
                                           FlagsCase{0xFFFFFFF8u | 7u, true}));

// A second open would otherwise leave the first handle open for good.
TEST_F(MemoryDumpsTest, ASecondOpenClosesTheFirstFile) {
  DumpMemory(nullptr, nullptr, 0, DumpOpen);
  const vesk::platform::Handle first = vesk::DumpHandle;
  DumpMemory(nullptr, nullptr, 0, DumpOpen);
  EXPECT_NE(vesk::DumpHandle, 0u);
  // Windows hands out the lowest free value, so the new file may carry the
  // old value: that alone shows the first handle was closed. Otherwise the
  // old value must no longer name an open handle.
  if (vesk::DumpHandle != first) {
    EXPECT_EQ(vesk::platform::CloseSystemHandle(first), 0) << "the first handle is still open";
  }
  DumpMemory(nullptr, nullptr, 0, DumpClose);
  EXPECT_EQ(vesk::DumpHandle, 0u);
}

TEST_F(MemoryDumpsTest, WriteAndCloseWithoutAnOpenFileDoNothing) {
  const unsigned char bytes[16] = {};
  DumpMemory(bytes, bytes + 15, kBuf1, DumpWrite);
  DumpMemory(bytes, bytes + 15, kBuf1, DumpClose);
  EXPECT_FALSE(FileExists("SnapFile00.txt"));
  EXPECT_EQ(vesk::DumpHandle, 0u);
}

TEST_F(MemoryDumpsTest, DumpsTouchNoStateOfTheLibrary) {
  char buffer[VESK_NUMBER_BUFFER_SIZE];
  vesk_test::MarkLibraryState(buffer);
  const auto before = vesk_test::TakeSnapshot();
  const unsigned char bytes[16] = {};
  DumpMemory(bytes, bytes + 15, kBuf1, 7);
  SnapMemory(bytes, bytes + 15, 0x3031);
  EXPECT_TRUE(vesk_test::SameState(before, vesk_test::TakeSnapshot()));
}

// The code around a dump may be about to report the thread's error code
// (errno, GetLastError): a dump leaves it as it was, whether its file calls
// succeed or fail (a folder stands where the file would go).
TEST_F(MemoryDumpsTest, DumpsLeaveTheThreadsErrorCodeAsItWas) {
  constexpr std::uint32_t kCallersCode = 0x20005EED;
  const unsigned char bytes[16] = {};
  for (const bool blocked : {false, true}) {
    if (blocked) {
      for (const char* name : {"SnapFile01.dmp", "SnapFile00.txt"}) {
        std::filesystem::remove(name);
        std::filesystem::create_directory(name);
      }
    }
    vesk::platform::RestoreErrorCode(kCallersCode);
    SnapMemory(bytes, bytes + 15, 0x3031);
    EXPECT_EQ(vesk::platform::CurrentErrorCode(), kCallersCode)
        << "SnapMemory, blocked " << blocked;
    for (const std::uint32_t flags : {DumpOpen, DumpWrite, DumpClose, 7u}) {
      vesk::platform::RestoreErrorCode(kCallersCode);
      DumpMemory(bytes, bytes + 15, kBuf1, flags);
      EXPECT_EQ(vesk::platform::CurrentErrorCode(), kCallersCode)
          << "DumpMemory " << flags << ", blocked " << blocked;
    }
  }
}

TEST_F(MemoryDumpsTest, SnapMemoryCopiesTheRangeIntoTheCodesFile) {
  const unsigned char bytes[8] = {'r', 'a', 'w', 0, 0xFF, 1, 2, 3};
  SnapMemory(bytes, bytes + 7, 0x3031);  // '01'
  EXPECT_EQ(ReadFileBytes("SnapFile01.dmp"), std::string(reinterpret_cast<const char*>(bytes), 8));
  // Bits 31-16 are ignored: the same file, replaced.
  SnapMemory(bytes, bytes + 2, 0x77773031);
  EXPECT_EQ(ReadFileBytes("SnapFile01.dmp"), "raw");
  // End equal to start: one byte, both ends inclusive.
  SnapMemory(bytes + 4, bytes + 4, 0x3031);
  EXPECT_EQ(ReadFileBytes("SnapFile01.dmp"), "\xFF");
}

struct SnapNameCase {
  std::uint32_t id;
  const char* name;
};

class SnapNameTest : public MemoryDumpsTest, public ::testing::WithParamInterface<SnapNameCase> {};

TEST_P(SnapNameTest, AZeroCharacterEndsTheName) {
  const unsigned char bytes[2] = {'o', 'k'};
  SnapMemory(bytes, bytes + 1, GetParam().id);
  EXPECT_EQ(ReadFileBytes(GetParam().name), "ok");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

INSTANTIATE_TEST_SUITE_P(Codes, SnapNameTest,
                         ::testing::Values(SnapNameCase{0x4142, "SnapFileAB.dmp"},
                                           SnapNameCase{0x0041, "SnapFile"},
                                           SnapNameCase{0x4100, "SnapFileA"},
                                           SnapNameCase{0x0000, "SnapFile"}));

class EmptySnapTest : public MemoryDumpsTest, public ::testing::WithParamInterface<int> {};

// One below start is an empty range; further below is one too, instead of
// a write of almost all the address space.
TEST_P(EmptySnapTest, AnEndBelowStartLeavesAnEmptyFile) {
  const unsigned char bytes[64] = {};
  vesk_test::WriteFileBytes("SnapFile01.dmp", "old contents");
  SnapMemory(bytes + 32, Offset(bytes + 32, GetParam()), 0x3031);
  EXPECT_TRUE(FileExists("SnapFile01.dmp"));
  EXPECT_EQ(ReadFileBytes("SnapFile01.dmp"), "");
}

INSTANTIATE_TEST_SUITE_P(Ends, EmptySnapTest, ::testing::Values(-1, -2, -32));

// A raw dump larger than one write moves goes out in pieces of 2^31 bytes,
// and ends at a piece the system refuses to read: the file is then as the
// system left it, nothing of the pieces behind that one is written, and the
// call returns. The first piece lies in memory no process may read: on
// Windows from the lowest page of the address space, which is never
// mapped; on Linux in 2 GiB kept inaccessible, with a readable page behind
// them that a dump going on past the refusal would copy.
class LargeSnapTest : public MemoryDumpsTest, public ::testing::WithParamInterface<std::uintptr_t> {
 protected:
  static constexpr std::uintptr_t kPiece = 0x80000000u;

  void SetUp() override {
    MemoryDumpsTest::SetUp();
#if defined(_WIN32)
    start_ = 0x1000;
#else
    void* reserved =
        mmap(nullptr, kPiece + 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
      GTEST_SKIP() << "no room for 2 GiB of address space in this process";
    }
    reserved_ = reserved;
    start_ = reinterpret_cast<std::uintptr_t>(reserved);
    ASSERT_EQ(mprotect(static_cast<char*>(reserved) + kPiece, 4096, PROT_READ | PROT_WRITE), 0);
    std::memset(static_cast<char*>(reserved) + kPiece, 'R', 4096);
#endif
  }
  void TearDown() override {
#if !defined(_WIN32)
    if (reserved_ != nullptr) {
      munmap(reserved_, kPiece + 4096);
    }
#endif
    MemoryDumpsTest::TearDown();
  }

  std::uintptr_t start_ = 0;
  void* reserved_ = nullptr;
};

TEST_P(LargeSnapTest, EndsAtThePieceTheSystemRefuses) {
  vesk_test::WriteFileBytes("SnapFile01.dmp", "old contents");
  SnapMemory(reinterpret_cast<const void*>(start_),
             reinterpret_cast<const void*>(start_ + GetParam() - 1), 0x3031);
  EXPECT_TRUE(FileExists("SnapFile01.dmp"));
  EXPECT_EQ(ReadFileBytes("SnapFile01.dmp"), "");
}

// One piece exactly, one byte more, and a second piece of 16 bytes.
INSTANTIATE_TEST_SUITE_P(Counts, LargeSnapTest,
                         ::testing::Values(std::uintptr_t{0x80000000u}, std::uintptr_t{0x80000001u},
                                           std::uintptr_t{0x80000010u}));

}  // namespace
