// The POSIX stand-ins for the Windows file services, called directly.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/posix/handle_table.h"
#include "platform/system.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"
#include "support/system_faults.h"

namespace {

namespace platform = vesk::platform;
using platform::Handle;
using platform::kInvalidHandle;
using platform::TransferOutcome;
using vesk_test::ReadFileBytes;
using vesk_test::WriteFileBytes;

constexpr std::uint32_t kReadWrite = platform::kGenericRead | platform::kGenericWrite;
constexpr std::uint32_t kShareAll = platform::kShareRead | platform::kShareWrite;

class PosixFilesTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return scratch_.PathOf(name); }
  // A pipe whose reading end is opened through the layer, as a host names a
  // pipe: its handle, and the writing end at *write_end.
  static Handle OpenPipeReader(int* write_end) {
    int ends[2];
    if (pipe(ends) != 0) {
      return kInvalidHandle;
    }
    const std::string reader_path = "/proc/self/fd/" + std::to_string(ends[0]);
    const Handle reader = platform::OpenSystemFile(reader_path.c_str(), platform::kGenericRead,
                                                   kShareAll, platform::kOpenExisting);
    close(ends[0]);
    *write_end = ends[1];
    return reader;
  }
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
  std::uint32_t low = 99;
  EXPECT_TRUE(platform::SetSystemFilePointer(handle, 4, &high, platform::kFileBegin, &low));
  EXPECT_EQ(low, 4u);
  high = 0xFFFFFFFFu;  // -1 as a 64-bit distance
  low = 99;
  EXPECT_FALSE(
      platform::SetSystemFilePointer(handle, 0xFFFFFFFFu, &high, platform::kFileBegin, &low));
  EXPECT_EQ(high, 0xFFFFFFFFu);
  EXPECT_EQ(low, 99u);
  high = 0xFFFFFFFFu;
  EXPECT_FALSE(
      platform::SetSystemFilePointer(handle, 0xFFFFFFF0u, &high, platform::kFileCurrent, &low));
  high = 0;
  EXPECT_TRUE(platform::SetSystemFilePointer(handle, 0, &high, platform::kFileCurrent, &low));
  EXPECT_EQ(low, 4u);
  EXPECT_TRUE(
      platform::SetSystemFilePointer(handle, 0xFFFFFFFEu, nullptr, platform::kFileEnd, &low));
  EXPECT_EQ(low, 8u);
  platform::CloseSystemHandle(handle);
}

// A pipe, a FIFO or a terminal gives what one read brings, as ReadFile on a
// pipe does: a reader that asked for more than is waiting gets what is
// there, not a wait for the rest. The writer sends more only once the first
// read has returned (or, if it never does, after a while).
TEST_F(PosixFilesTest, APipeGivesWhatOneReadBrings) {
  int writer_end = -1;
  const Handle reader = OpenPipeReader(&writer_end);
  ASSERT_NE(reader, kInvalidHandle);
  std::atomic<bool> first_read_done{false};
  ASSERT_EQ(write(writer_end, "abcde", 5), 5);
  std::thread writer([&] {
    for (int wait = 0; wait < 300 && !first_read_done; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(write(writer_end, "fgh", 3), 3);
    close(writer_end);
  });
  char buffer[32] = {};
  std::uint32_t moved = 0;
  EXPECT_EQ(platform::ReadSystemFile(reader, buffer, 16, &moved), TransferOutcome::kDone);
  first_read_done = true;
  EXPECT_EQ(moved, 5u);
  EXPECT_EQ(std::string(buffer, moved), "abcde");
  writer.join();
  EXPECT_EQ(platform::ReadSystemFile(reader, buffer, 16, &moved), TransferOutcome::kDone);
  EXPECT_EQ(std::string(buffer, moved), "fgh");
  EXPECT_EQ(platform::ReadSystemFile(reader, buffer, 16, &moved), TransferOutcome::kDone);
  EXPECT_EQ(moved, 0u);
  platform::CloseSystemHandle(reader);
}

std::atomic<int> interruptions{0};
void CountInterruption(int) {
  ++interruptions;
}

// Signals of the host without SA_RESTART, sent to the calling thread until
// it is told to stop, then the last step.
class Interrupter {
 public:
  explicit Interrupter(std::function<void()> last_step) {
    struct sigaction action = {};
    action.sa_handler = &CountInterruption;  // no SA_RESTART: a waiting call sees EINTR
    sigaction(SIGUSR1, &action, &previous_);
    interruptions = 0;
    const pthread_t target = pthread_self();
    thread_ = std::thread([this, target, last_step] {
      for (int k = 0; k < 40 && !stop_; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        pthread_kill(target, SIGUSR1);
      }
      last_step();
    });
  }
  ~Interrupter() {
    stop_ = true;
    thread_.join();
    sigaction(SIGUSR1, &previous_, nullptr);
  }
  void Stop() { stop_ = true; }

 private:
  struct sigaction previous_ = {};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A host bounds a wait with a signal (alarm, Ctrl-C in Python): a read that
// waits on a pipe ends with nothing instead of waiting on. The data that
// comes later is there for the next read.
TEST_F(PosixFilesTest, AHostsSignalEndsAReadThatWaitsOnAPipe) {
  int writer_end = -1;
  const Handle reader = OpenPipeReader(&writer_end);
  ASSERT_NE(reader, kInvalidHandle);
  char buffer[8] = {};
  std::uint32_t moved = 7;
  TransferOutcome outcome = TransferOutcome::kDone;
  {
    Interrupter interrupter([&] { ASSERT_EQ(write(writer_end, "late", 4), 4); });
    outcome = platform::ReadSystemFile(reader, buffer, 4, &moved);
    interrupter.Stop();
  }
  EXPECT_EQ(outcome, TransferOutcome::kRefused);
  EXPECT_EQ(moved, 0u);
  EXPECT_GE(interruptions.load(), 1);
  EXPECT_EQ(platform::ReadSystemFile(reader, buffer, 4, &moved), TransferOutcome::kDone);
  EXPECT_EQ(std::string(buffer, moved), "late");
  close(writer_end);
  platform::CloseSystemHandle(reader);
}

// CreateFileA never waits for a peer: a FIFO opens for reading at once, and
// for writing without a reader it is refused. A helper opens the other end
// after a while, so that an open that waits ends all the same, and tells
// afterwards whether it had to.
class FifoTest : public PosixFilesTest {
 protected:
  void SetUp() override { ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0); }
  void StartLatePeer(int flags) {
    peer_ = std::thread([this, flags] {
      for (int wait = 0; wait < 100 && !done_; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!done_) {
        peer_arrived_ = true;
        peer_descriptor_ = open(fifo_.c_str(), flags | O_NONBLOCK);
      }
    });
  }
  // True when the open had to wait for the peer.
  bool FinishAndTellWhetherThePeerWasNeeded() {
    done_ = true;
    peer_.join();
    if (peer_descriptor_ >= 0) {
      close(peer_descriptor_);
    }
    return peer_arrived_;
  }

  std::string fifo_ = PathOf("fifo");
  std::thread peer_;
  std::atomic<bool> done_{false};
  std::atomic<bool> peer_arrived_{false};
  int peer_descriptor_ = -1;
};

TEST_F(FifoTest, OpensForReadingAtOnceWithoutAWriter) {
  StartLatePeer(O_WRONLY);
  const Handle reader = platform::OpenSystemFile(fifo_.c_str(), platform::kGenericRead,
                                                 platform::kShareRead, platform::kOpenExisting);
  EXPECT_FALSE(FinishAndTellWhetherThePeerWasNeeded());
  EXPECT_NE(reader, kInvalidHandle);
  char buffer[4];
  std::uint32_t moved = 9;
  EXPECT_EQ(platform::ReadSystemFile(reader, buffer, 4, &moved), TransferOutcome::kDone);
  EXPECT_EQ(moved, 0u);  // no writer: the end at once
  platform::CloseSystemHandle(reader);
}

TEST_F(FifoTest, IsRefusedForWritingWithoutAReader) {
  StartLatePeer(O_RDONLY);
  const Handle writer =
      platform::OpenSystemFile(fifo_.c_str(), platform::kGenericWrite, 0, platform::kCreateAlways);
  EXPECT_FALSE(FinishAndTellWhetherThePeerWasNeeded());
  EXPECT_EQ(writer, kInvalidHandle);
  if (writer != kInvalidHandle) {
    platform::CloseSystemHandle(writer);
  }
}

// With a reader the FIFO opens for writing; when the reader goes away, a
// write is refused instead of ending the process with SIGPIPE, whose
// default disposition is in force in the child.
TEST_F(FifoTest, AWriteAfterTheReaderLeftIsRefusedAndTheHostLives) {
  const int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Handle writer =
      platform::OpenSystemFile(fifo_.c_str(), platform::kGenericWrite, 0, platform::kCreateAlways);
  ASSERT_NE(writer, kInvalidHandle);
  std::uint32_t moved = 0;
  EXPECT_EQ(platform::WriteSystemFile(writer, "ab", 2, &moved), TransferOutcome::kDone);
  EXPECT_EQ(moved, 2u);
  close(reader);
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    signal(SIGPIPE, SIG_DFL);
    std::uint32_t child_moved = 9;
    const TransferOutcome outcome = platform::WriteSystemFile(writer, "cd", 2, &child_moved);
    sigset_t pending;
    sigpending(&pending);
    if (outcome != TransferOutcome::kRefused || child_moved != 0) {
      return 1;
    }
    return sigismember(&pending, SIGPIPE) == 1 ? 2 : 0;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
  platform::CloseSystemHandle(writer);
}

// An open that waits (here for another process to give up its lease on the
// file, as CreateFileA waits for an oplock break) and is interrupted by a
// host's signal goes on waiting: the open is no failure.
TEST_F(PosixFilesTest, AnOpenInterruptedByASignalIsNotRefused) {
  const std::string path = PathOf("leased");
  WriteFileBytes(path, "contents");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    signal(SIGIO, SIG_IGN);
    const int descriptor = open(path.c_str(), O_RDONLY);
    const char lease_taken = fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &lease_taken, 1);
    usleep(600000);
    fcntl(descriptor, F_SETLEASE, F_UNLCK);
    _exit(0);
  }
  close(ready[1]);
  char lease_taken = 'n';
  ASSERT_EQ(read(ready[0], &lease_taken, 1), 1);
  close(ready[0]);
  if (lease_taken != 'y') {
    waitpid(holder, nullptr, 0);
    GTEST_SKIP() << "this file system or user cannot take a lease";
  }
  Handle handle = kInvalidHandle;
  {
    Interrupter interrupter([] {});
    handle = platform::OpenSystemFile(path.c_str(), kReadWrite, kShareAll, platform::kOpenExisting);
    interrupter.Stop();
  }
  waitpid(holder, nullptr, 0);
  EXPECT_NE(handle, kInvalidHandle);
  EXPECT_GE(interruptions.load(), 1);
  platform::CloseSystemHandle(handle);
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

// A regular file's transfer that the system cuts short part of the way (a
// signal on a file system that lets one in, as NFS with intr or FUSE do)
// goes on with the rest, as ReadFile and WriteFile do; and as the transfer
// succeeds, the host's errno stays, not the interruption's.
struct CutShortCase {
  const char* name;
  bool writes;
  vesk_test::SystemFault first_call;
};

class CutShortTest : public PosixFilesTest, public ::testing::WithParamInterface<CutShortCase> {};

TEST_P(CutShortTest, GoesOnWithTheRestAndLeavesTheHostsErrno) {
  const CutShortCase& c = GetParam();
  std::string bytes(100000, '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    bytes[k] = static_cast<char>('a' + k % 23);
  }
  const std::string path = PathOf("f");
  if (!c.writes) {
    WriteFileBytes(path, bytes);
  }
  const Handle handle =
      platform::OpenSystemFile(path.c_str(), kReadWrite, kShareAll, platform::kOpenAlways);
  ASSERT_NE(handle, kInvalidHandle);
  std::string buffer(bytes.size(), '-');
  const auto count = static_cast<std::uint32_t>(bytes.size());
  std::uint32_t moved = 0;
  TransferOutcome outcome = TransferOutcome::kRefused;
  {
    vesk_test::SystemFaults faults(c.first_call);
    errno = 9999;
    outcome = c.writes ? platform::WriteSystemFile(handle, bytes.data(), count, &moved)
                       : platform::ReadSystemFile(handle, buffer.data(), count, &moved);
    EXPECT_EQ(errno, 9999);
    EXPECT_EQ(vesk_test::FaultsMet(c.first_call.call), 1);
  }
  EXPECT_EQ(outcome, TransferOutcome::kDone);
  EXPECT_EQ(moved, count);
  platform::CloseSystemHandle(handle);
  EXPECT_EQ(c.writes ? ReadFileBytes(path) : buffer, bytes);
}

using vesk_test::SystemCall;
INSTANTIATE_TEST_SUITE_P(
    RegularFiles, CutShortTest,
    ::testing::Values(
        CutShortCase{
            "AWriteAfterPartOfTheBytes", true, {.call = SystemCall::kWrite, .most = 30000}},
        CutShortCase{
            "AWriteInterruptedBeforeAnyByte", true, {.call = SystemCall::kWrite, .error = EINTR}},
        CutShortCase{"AReadAfterPartOfTheBytes", false, {.call = SystemCall::kRead, .most = 30000}},
        CutShortCase{
            "AReadInterruptedBeforeAnyByte", false, {.call = SystemCall::kRead, .error = EINTR}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PosixFilesTest, AWriteToAFullDiskMovesNothing) {
  const Handle handle = platform::OpenSystemFile("/dev/full", platform::kGenericWrite, kShareAll,
                                                 platform::kOpenExisting);
  ASSERT_NE(handle, kInvalidHandle);
  std::uint32_t moved = 99;
  EXPECT_EQ(platform::WriteSystemFile(handle, "abc", 3, &moved), TransferOutcome::kRefused);
  EXPECT_EQ(moved, 0u);
  platform::CloseSystemHandle(handle);
}

}  // namespace
