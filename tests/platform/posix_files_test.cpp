// The POSIX stand-ins for the Windows file services, called directly.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/system.h"
#include "support/file_size_limit.h"
#include "support/scratch_directory.h"

namespace {

namespace platform = vesk::platform;
using platform::Handle;
using platform::kInvalidHandle;
using vesk_test::ReadFileBytes;
using vesk_test::WriteFileBytes;

constexpr std::uint32_t kReadWrite = platform::kGenericRead | platform::kGenericWrite;
constexpr std::uint32_t kShareAll = platform::kShareRead | platform::kShareWrite;

class PosixFilesTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return scratch_.PathOf(name); }
  vesk_test::ScratchDirectory scratch_;
};

struct DispositionCase {
  const char* name;
  std::uint32_t creation;
  bool exists;
  bool opens;
  const char* contents_after;  // nullptr: no file
};

class DispositionTest : public PosixFilesTest,
                        public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(DispositionTest, MeansWhatItMeansOnWindows) {
  const std::string path = PathOf("f");
  if (GetParam().exists) {
    WriteFileBytes(path, "old");
  }
  const Handle handle =
      platform::OpenSystemFile(path.c_str(), kReadWrite, kShareAll, GetParam().creation);
  EXPECT_EQ(handle != kInvalidHandle, GetParam().opens);
  if (handle != kInvalidHandle) {
    platform::CloseSystemHandle(handle);
  }
  if (GetParam().contents_after == nullptr) {
    EXPECT_FALSE(vesk_test::FileExists(path));
  } else {
    EXPECT_EQ(ReadFileBytes(path), GetParam().contents_after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dispositions, DispositionTest,
    ::testing::Values(
        DispositionCase{"OpenExistingFound", platform::kOpenExisting, true, true, "old"},
        DispositionCase{"OpenExistingMissing", platform::kOpenExisting, false, false, nullptr},
        DispositionCase{"CreateAlwaysFound", platform::kCreateAlways, true, true, ""},
        DispositionCase{"CreateAlwaysMissing", platform::kCreateAlways, false, true, ""},
        DispositionCase{"OpenAlwaysFound", platform::kOpenAlways, true, true, "old"},
        DispositionCase{"OpenAlwaysMissing", platform::kOpenAlways, false, true, ""},
        DispositionCase{"UnknownDisposition", 99, true, false, "old"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PosixFilesTest, ARequestForNoAccessAtAllIsRefused) {
  WriteFileBytes(PathOf("f"), "x");
  EXPECT_EQ(platform::OpenSystemFile(PathOf("f").c_str(), 0, kShareAll, platform::kOpenExisting),
            kInvalidHandle);
}

// Windows keeps a read-only file's contents even from an administrator; a
// file without any write permission is read-only here, also for root.
TEST_F(PosixFilesTest, AReadOnlyFileIsRefusedForWritingAndKeepsItsContents) {
  const std::string path = PathOf("ro");
  WriteFileBytes(path, "keep me");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  for (const std::uint32_t creation : {platform::kCreateAlways, platform::kOpenAlways}) {
    EXPECT_EQ(platform::OpenSystemFile(path.c_str(), platform::kGenericWrite, 0, creation),
              kInvalidHandle);
  }
  const Handle reader = platform::OpenSystemFile(path.c_str(), platform::kGenericRead,
                                                 platform::kShareRead, platform::kOpenExisting);
  EXPECT_NE(reader, kInvalidHandle);
  platform::CloseSystemHandle(reader);
  EXPECT_EQ(ReadFileBytes(path), "keep me");
}

TEST_F(PosixFilesTest, AMoveInFrontOfTheStartIsRefusedAndThePointerStays) {
  WriteFileBytes(PathOf("f"), "0123456789");
  const Handle handle = platform::OpenSystemFile(PathOf("f").c_str(), platform::kGenericRead,
                                                 kShareAll, platform::kOpenExisting);
  std::uint32_t high = 0;
  bool failed = true;
  EXPECT_EQ(platform::SetSystemFilePointer(handle, 4, &high, platform::kFileBegin, &failed), 4u);
  EXPECT_FALSE(failed);
  high = 0xFFFFFFFFu;  // -1 as a 64-bit distance
  EXPECT_EQ(
      platform::SetSystemFilePointer(handle, 0xFFFFFFFFu, &high, platform::kFileBegin, &failed),
      0xFFFFFFFFu);
  EXPECT_TRUE(failed);
  EXPECT_EQ(high, 0xFFFFFFFFu);
  high = 0xFFFFFFFFu;
  platform::SetSystemFilePointer(handle, 0xFFFFFFF0u, &high, platform::kFileCurrent, &failed);
  EXPECT_TRUE(failed);
  high = 0;
  EXPECT_EQ(platform::SetSystemFilePointer(handle, 0, &high, platform::kFileCurrent, &failed), 4u);
  EXPECT_EQ(
      platform::SetSystemFilePointer(handle, 0xFFFFFFFEu, nullptr, platform::kFileEnd, &failed),
      8u);
  platform::CloseSystemHandle(handle);
}

// A pipe delivers bytes in pieces and ends when its writer closes: the read
// must gather all pieces, as ReadFile on a file moves the whole count.
TEST_F(PosixFilesTest, ShortTransfersAreRepeatedUntilTheCountOrTheEnd) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string reader_path = "/proc/self/fd/" + std::to_string(ends[0]);
  const Handle reader = platform::OpenSystemFile(reader_path.c_str(), platform::kGenericRead,
                                                 kShareAll, platform::kOpenExisting);
  ASSERT_NE(reader, kInvalidHandle);
  close(ends[0]);
  std::thread writer([&] {
    for (const char* piece : {"ab", "cde", "f", "ghij"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_GT(write(ends[1], piece, std::char_traits<char>::length(piece)), 0);
    }
    close(ends[1]);
  });
  char buffer[32] = {};
  std::uint32_t moved = 0;
  EXPECT_TRUE(platform::ReadSystemFile(reader, buffer, 6, &moved));
  EXPECT_EQ(moved, 6u);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  EXPECT_TRUE(platform::ReadSystemFile(reader, buffer, 20, &moved));
  EXPECT_EQ(moved, 4u);
  EXPECT_EQ(std::string(buffer, 4), "ghij");
  writer.join();
  platform::CloseSystemHandle(reader);
}

std::atomic<int> interruptions{0};
void CountInterruption(int) {
  ++interruptions;
}

TEST_F(PosixFilesTest, InterruptedCallsAreRepeated) {
  struct sigaction action = {};
  action.sa_handler = &CountInterruption;  // no SA_RESTART: the read sees EINTR
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string reader_path = "/proc/self/fd/" + std::to_string(ends[0]);
  const Handle reader = platform::OpenSystemFile(reader_path.c_str(), platform::kGenericRead,
                                                 kShareAll, platform::kOpenExisting);
  close(ends[0]);
  const pthread_t reading_thread = pthread_self();
  std::thread interrupter([&] {
    for (int k = 0; k < 3; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      pthread_kill(reading_thread, SIGUSR1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(write(ends[1], "late", 4), 4);
    close(ends[1]);
  });
  char buffer[8] = {};
  std::uint32_t moved = 0;
  EXPECT_TRUE(platform::ReadSystemFile(reader, buffer, 4, &moved));
  interrupter.join();
  EXPECT_EQ(moved, 4u);
  EXPECT_EQ(std::string(buffer, 4), "late");
  EXPECT_GE(interruptions.load(), 1);
  platform::CloseSystemHandle(reader);
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(PosixFilesTest, DescriptorsAreNotInheritedByPrograms) {
  WriteFileBytes(PathOf("f"), "x");
  const Handle handle = platform::OpenSystemFile(PathOf("f").c_str(), platform::kGenericRead,
                                                 kShareAll, platform::kOpenExisting);
  int found = 0;
  DIR* descriptors = opendir("/proc/self/fd");
  ASSERT_NE(descriptors, nullptr);
  while (const dirent* entry = readdir(descriptors)) {
    char target[4096] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) > 0 && PathOf("f") == target) {
      ++found;
      EXPECT_NE(fcntl(std::stoi(entry->d_name), F_GETFD) & FD_CLOEXEC, 0);
    }
  }
  closedir(descriptors);
  EXPECT_EQ(found, 1);
  platform::CloseSystemHandle(handle);
}

TEST_F(PosixFilesTest, AWriteStoppedByAFileSizeLimitReportsWhatLanded) {
  const std::string path = PathOf("limited");
  const Handle handle =
      platform::OpenSystemFile(path.c_str(), platform::kGenericWrite, 0, platform::kCreateAlways);
  const std::string bytes(1500, 'w');
  std::uint32_t moved = 0;
  bool complete = true;
  {
    vesk_test::FileSizeLimit limit(1000);
    complete = platform::WriteSystemFile(handle, bytes.data(), 1500, &moved);
  }
  EXPECT_FALSE(complete);
  EXPECT_EQ(moved, 1000u);
  platform::CloseSystemHandle(handle);
  EXPECT_EQ(vesk_test::FileSize(path), 1000u);
}

TEST_F(PosixFilesTest, AWriteToAFullDiskMovesNothing) {
  const Handle handle = platform::OpenSystemFile("/dev/full", platform::kGenericWrite, kShareAll,
                                                 platform::kOpenExisting);
  ASSERT_NE(handle, kInvalidHandle);
  std::uint32_t moved = 99;
  EXPECT_FALSE(platform::WriteSystemFile(handle, "abc", 3, &moved));
  EXPECT_EQ(moved, 0u);
  platform::CloseSystemHandle(handle);
}

}  // namespace
