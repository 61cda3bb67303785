// VeskRead and VeskWrite: bytes moved, the NUL behind the data, positions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "support/child_process.h"
#endif

#include "files/file_table.h"
#include "platform/system.h"
#include "support/guarded_memory.h"
#include "support/library_test.h"
#include "vesk.h"

namespace {

using vesk_test::LibraryTest;
using vesk_test::ReadFileBytes;
using vesk_test::TrackedPosition;

constexpr unsigned char kFill = 0xEE;

class TransferTest : public LibraryTest {
 protected:
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(64, kFill);

  std::string Bytes(std::size_t from, std::size_t count) const {
    return std::string(buffer_.begin() + static_cast<std::ptrdiff_t>(from),
                       buffer_.begin() + static_cast<std::ptrdiff_t>(from + count));
  }
};

TEST_F(TransferTest, AReadPastTheEndMovesWhatThereIsAndPutsTheNulBehindIt) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "ten", "0123456789");
  EXPECT_EQ(VeskRead(handle, buffer_.data(), 0, 16), 10u);
  EXPECT_EQ(Bytes(0, 10), "0123456789");
  EXPECT_EQ(buffer_[10], 0);
  EXPECT_EQ(buffer_[11], kFill);
  EXPECT_EQ(TrackedPosition(handle), 10);

  buffer_.assign(64, kFill);
  EXPECT_EQ(VeskRead(handle, buffer_.data(), 0, 16), 0u);
  EXPECT_EQ(buffer_[0], 0);
  EXPECT_EQ(buffer_[1], kFill);
  EXPECT_EQ(TrackedPosition(handle), 10);
}

TEST_F(TransferTest, AReadOfZeroBytesStoresOnlyTheNul) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", "abc");
  EXPECT_EQ(VeskRead(handle, buffer_.data(), 5, 0), 0u);
  EXPECT_EQ(buffer_[5], 0);
  EXPECT_EQ(buffer_[4], kFill);
  EXPECT_EQ(buffer_[6], kFill);
  EXPECT_EQ(TrackedPosition(handle), 0);
}

TEST_F(TransferTest, TheTransferAddressIsBasePlusOffsetAndReadsContinue) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", "abcdefghij");
  EXPECT_EQ(VeskRead(handle, buffer_.data(), 7, 4), 4u);
  EXPECT_EQ(Bytes(7, 4), "abcd");
  EXPECT_EQ(buffer_[6], kFill);
  EXPECT_EQ(buffer_[11], 0);
  EXPECT_EQ(VeskRead(handle, buffer_.data(), 20, 3), 3u);
  EXPECT_EQ(Bytes(20, 3), "efg");
  EXPECT_EQ(TrackedPosition(handle), 7);
}

// Base plus offset is an address sum in the width of an address: a 64-bit
// build does not cut it to 32 bits, and the 32-bit DLL wraps round at 2^32
// as it always has.
TEST_F(TransferTest, TheTransferAddressIsTheSumInTheWidthOfAnAddress) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", "abcdefgh");
  const auto target = reinterpret_cast<std::uintptr_t>(buffer_.data() + 8);
  constexpr std::uint32_t kLargeOffset = 0x80000010u;
  EXPECT_EQ(VeskRead(handle, reinterpret_cast<void*>(target - kLargeOffset), kLargeOffset, 4), 4u);
  EXPECT_EQ(Bytes(8, 4), "abcd");
  EXPECT_EQ(buffer_[12], 0);
#if UINTPTR_MAX == 0xFFFFFFFFu
  EXPECT_EQ(VeskRead(handle, reinterpret_cast<void*>(target + 8), 0xFFFFFFF8u, 4), 4u);
  EXPECT_EQ(Bytes(8, 4), "efgh");
#endif
}

TEST_F(TransferTest, AWriteReportsTheCountAdvancesAndLeavesTheBufferAlone) {
  const VeskHandle handle = VeskOpenW(PathOf("out").c_str());
  std::memcpy(buffer_.data(), "hello world", 11);
  const std::vector<unsigned char> before = buffer_;
  EXPECT_EQ(VeskWrite(handle, buffer_.data(), 6, 5), 5u);
  EXPECT_EQ(VeskWrite(handle, buffer_.data(), 5, 1), 1u);
  EXPECT_EQ(VeskWrite(handle, buffer_.data(), 0, 5), 5u);
  EXPECT_EQ(buffer_, before);
  EXPECT_EQ(TrackedPosition(handle), 11);
  VeskClose(handle);
  EXPECT_EQ(ReadFileBytes(PathOf("out")), "world hello");
}

// The system decides what an open allows; the table's mode is not asked.
TEST_F(TransferTest, TheSystemRefusesTransfersTheOpenDidNotAskFor) {
  const VeskHandle writer = VeskOpenW(PathOf("w").c_str());
  EXPECT_EQ(VeskRead(writer, buffer_.data(), 0, 8), 0u);
  EXPECT_EQ(buffer_[0], 0);
  EXPECT_EQ(TrackedPosition(writer), 0);

  const VeskHandle reader = MakeAndOpen(&VeskOpenR, "r", "read only");
  EXPECT_EQ(VeskWrite(reader, "xx", 0, 2), 0u);
  EXPECT_EQ(TrackedPosition(reader), 0);
  VeskClose(reader);
  EXPECT_EQ(ReadFileBytes(PathOf("r")), "read only");
}

// Every export passes such a value to the system, which refuses it; no slot
// changes and no stored text is made up.
TEST_F(TransferTest, EveryExportRefusesHandlesTheLibraryDoesNotKnow) {
  for (const VeskHandle bogus : vesk_test::kUnknownHandles) {
    buffer_.assign(64, kFill);
    EXPECT_EQ(VeskRead(bogus, buffer_.data(), 0, 8), 0u) << bogus;
    EXPECT_EQ(buffer_[0], 0);
    EXPECT_EQ(VeskWrite(bogus, buffer_.data(), 0, 8), 0u) << bogus;
    EXPECT_EQ(VeskGetSiz(bogus), 0xFFFFFFFFu) << bogus;
    EXPECT_EQ(Text(), "");
    SetText("0123");
    EXPECT_EQ(VeskGetPos(bogus), 0) << bogus;
    EXPECT_EQ(Text(), "0123");
    EXPECT_EQ(VeskSeek(bogus), bogus);
    EXPECT_EQ(Text(), "") << bogus;
    EXPECT_EQ(VeskSetEOF(bogus), 0) << bogus;
    EXPECT_EQ(VeskClose(bogus), 0) << bogus;
  }
  EXPECT_EQ(vesk_test::UsedSlots(), 0);
}

TEST_F(TransferTest, AHandleWithoutSlotStillTransfersButIsNotTracked) {
  vesk_test::WriteFileBytes(PathOf("direct"), "direct bytes");
  const vesk::platform::Handle handle = vesk::platform::OpenSystemFile(
      PathOf("direct").c_str(), vesk::platform::kGenericRead | vesk::platform::kGenericWrite,
      vesk::platform::kShareRead | vesk::platform::kShareWrite, vesk::platform::kOpenExisting);
  ASSERT_NE(handle, vesk::platform::kInvalidHandle);
  EXPECT_EQ(VeskRead(handle, buffer_.data(), 0, 6), 6u);
  EXPECT_EQ(Bytes(0, 6), "direct");
  EXPECT_EQ(VeskWrite(handle, "_", 0, 1), 1u);
  EXPECT_EQ(VeskGetPos(handle), 0);
  EXPECT_EQ(vesk_test::UsedSlots(), 0);
  EXPECT_NE(VeskClose(handle), 0);
  EXPECT_EQ(ReadFileBytes(PathOf("direct")), "direct_bytes");
}

TEST_F(TransferTest, ANullTransferAddressMovesNothingAndStoresNothing) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "f", "abc");
  EXPECT_EQ(VeskRead(handle, nullptr, 0, 0), 0u);
  EXPECT_EQ(VeskRead(handle, nullptr, 0, 3), 0u);
  EXPECT_EQ(VeskWrite(handle, nullptr, 0, 3), 0u);
  EXPECT_EQ(TrackedPosition(handle), 0);
  VeskClose(handle);
  EXPECT_EQ(ReadFileBytes(PathOf("f")), "abc");
}

TEST_F(TransferTest, ALargeTransferIsMovedWhole) {
  const std::size_t size = 48u << 20;
  std::vector<unsigned char> data(size + 1);
  for (std::size_t k = 0; k < size; ++k) {
    data[k] = static_cast<unsigned char>(k * 7 + (k >> 12));
  }
  const VeskHandle writer = VeskOpenW(PathOf("big").c_str());
  EXPECT_EQ(VeskWrite(writer, data.data(), 0, static_cast<uint32_t>(size)), size);
  VeskClose(writer);
  std::vector<unsigned char> back(size + 1, 0);
  const VeskHandle reader = VeskOpenR(PathOf("big").c_str());
  EXPECT_EQ(VeskRead(reader, back.data(), 0, static_cast<uint32_t>(size)), size);
  EXPECT_EQ(TrackedPosition(reader), static_cast<std::int64_t>(size));
  back[size] = data[size];
  EXPECT_TRUE(back == data);
}

// A read that stops short of its count right where the host's memory ends:
// the system wrote nothing at the NUL's byte, and a store there would
// fault. The host lives: the bytes read are in its buffer and counted, no
// NUL is stored, and the reason is the system's refusal of that memory.
// Windows checks the whole range first and may refuse the read instead (0
// bytes, nothing taken from the pipe). The data fills the memory exactly,
// and the count asks for a page more.
#if defined(_WIN32)
constexpr unsigned long kMemoryRefusedReason = ERROR_NOACCESS;
#else
constexpr int kMemoryRefusedReason = EFAULT;
#endif

class ShortReadIntoRefusedMemoryTest : public TransferTest,
                                       public ::testing::WithParamInterface<bool> {};

// Memory readable only in part: Linux writes what it can read, up to where
// the memory ends, and the reason says why the rest was not written;
// Windows checks the whole range first and writes nothing. What was written
// is in the file and counted in the position.
TEST_F(TransferTest, AWriteFromMemoryReadableOnlyInPartWritesWhatCanBeRead) {
  const VeskHandle handle = VeskOpenW(PathOf("w").c_str());
  vesk_test::GuardedMemory memory;
  unsigned char* source = memory.Tail(100);
  std::memset(source, 'r', 100);
  errno = 9999;
  const std::uint32_t written = VeskWrite(handle, source, 0, 200);
#if defined(_WIN32)
  const unsigned long reason = GetLastError();
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(reason == ERROR_NOACCESS || reason == ERROR_INVALID_USER_BUFFER) << reason;
#else
  EXPECT_EQ(errno, EFAULT);
  // qemu-user checks the whole range first, as Windows does.
  if (std::getenv("VESK_UNDER_QEMU_USER") == nullptr) {
    EXPECT_EQ(written, 100u);
  }
#endif
  EXPECT_EQ(TrackedPosition(handle), static_cast<std::int64_t>(written));
  VeskClose(handle);
  EXPECT_EQ(ReadFileBytes(PathOf("w")), std::string(written, 'r'));
}

// A read of 0 bytes asks the system for nothing, so its NUL alone is
// where the memory may end: the address itself.
TEST_F(TransferTest, AReadOfZeroBytesIntoMemoryTheSystemRefusesStoresNothing) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", "abc");
  vesk_test::GuardedMemory memory;
  errno = 9999;
  EXPECT_EQ(VeskRead(handle, memory.GuardStart(), 0, 0), 0u);
#if defined(_WIN32)
  EXPECT_EQ(GetLastError(), kMemoryRefusedReason);
#else
  EXPECT_EQ(errno, kMemoryRefusedReason);
#endif
  char buffer[4] = {};
  EXPECT_EQ(VeskRead(handle, buffer, 0, 3), 3u);
}

TEST_P(ShortReadIntoRefusedMemoryTest, KeepsTheBytesAndStoresNoNul) {
  const bool from_pipe = GetParam();
  constexpr std::uint32_t kData = 4096;
  std::string data(kData, '\0');
  for (std::size_t k = 0; k < data.size(); ++k) {
    data[k] = static_cast<char>('A' + k % 26);
  }
  VeskHandle handle = 0;
#if defined(_WIN32)
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (from_pipe) {
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 2 * kData));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(write_end, data.data(), kData, &written, nullptr));
    handle = static_cast<VeskHandle>(reinterpret_cast<std::uintptr_t>(read_end));
  }
#else
  int ends[2] = {-1, -1};
  if (from_pipe) {
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], data.data(), kData), static_cast<ssize_t>(kData));
    handle = VeskOpenR(("/proc/self/fd/" + std::to_string(ends[0])).c_str());
    close(ends[0]);
  }
#endif
  if (!from_pipe) {
    handle = MakeAndOpen(&VeskOpenR, "f", data);
  }
  ASSERT_NE(handle, VESK_INVALID_HANDLE);
  vesk_test::GuardedMemory memory;
  unsigned char* buffer = memory.Tail(kData);
  errno = 9999;
  const std::uint32_t read = VeskRead(handle, buffer, 0, 2 * kData);
#if defined(_WIN32)
  const unsigned long reason = GetLastError();
#else
  const int reason = errno;
#endif
  EXPECT_EQ(reason, kMemoryRefusedReason);
#if defined(_WIN32)
  EXPECT_TRUE(read == kData || read == 0) << read;
#else
  // qemu-user checks the whole range first, as Windows does.
  if (std::getenv("VESK_UNDER_QEMU_USER") != nullptr) {
    EXPECT_TRUE(read == kData || read == 0) << read;
  } else {
    EXPECT_EQ(read, kData);
  }
#endif
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), data.substr(0, read));
  if (from_pipe) {
    // What was not read is still there for the next read, which the closed
    // writing end keeps from waiting.
#if defined(_WIN32)
    CloseHandle(write_end);
#else
    close(ends[1]);
#endif
    char rest[kData + 1] = {};
    EXPECT_EQ(VeskRead(handle, rest, 0, kData), kData - read);
#if defined(_WIN32)
    CloseHandle(read_end);
#else
    VeskClose(handle);
#endif
  }
}

INSTANTIATE_TEST_SUITE_P(PipesAndFiles, ShortReadIntoRefusedMemoryTest, ::testing::Bool(),
                         [](const auto& test) {
                           return std::string(test.param ? "FromAPipe" : "FromAFileAtItsEnd");
                         });

#if !defined(_WIN32)
// A host's errno may already hold EINTR, left by a call of its own. A read
// at the end of a file still returns 0 at once: only a call the system says
// a signal interrupted is made again, never one whose result merely looks
// like it. In a child that an alarm ends should a read spin.
TEST_F(TransferTest, AReadAtTheEndReturnsAtOnceWhateverTheHostsErrnoHolds) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "f", "abc");
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    alarm(10);
    char bytes[32];
    if (VeskRead(handle, bytes, 0, 3) != 3) {
      return 1;
    }
    int step = 10;
    for (const std::uint32_t count : {16u, 1u, 0u}) {
      errno = EINTR;
      if (VeskRead(handle, bytes, 0, count) != 0) {
        return step;
      }
      if (errno != EINTR) {
        return step + 1;
      }
      step += 10;
    }
    return 0;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
}

void CountTick(int) {}

// A write to a pipe while the host's timer ticks. The system cuts a pipe
// write short at any signal of the host's, SA_RESTART or not, and WriteFile
// on a pipe writes it all, so the write goes on with the rest; it ends only
// where a piece waits and the signal comes before any byte of it moved,
// which with SA_RESTART the system makes again. In a child, with a
// watchdog should the write wait on; the reader, when there is one, drains
// the pipe more slowly than the write fills it, and never takes a tick.
struct TickCase {
  const char* name;
  bool restarts;  // the handler has SA_RESTART
  bool drains;    // a reader drains the pipe
  long tick_microseconds;
};

class PipeWriteUnderSignalsTest : public TransferTest,
                                  public ::testing::WithParamInterface<TickCase> {};

TEST_P(PipeWriteUnderSignalsTest, GoesOnAfterEachPieceTheSignalsCutShort) {
  const TickCase& c = GetParam();
  constexpr std::uint32_t kCount = 4u << 20;
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::seconds(20));
      _exit(90);
    }).detach();
    int ends[2];
    if (pipe(ends) != 0) {
      return 1;
    }
    const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    const VeskHandle writer = VeskOpenW(name.c_str());
    close(ends[1]);
    if (writer == VESK_INVALID_HANDLE) {
      return 2;
    }
    std::vector<char> bytes(kCount);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      bytes[k] = static_cast<char>(k * 131 + (k >> 16));
    }
    // The reader starts with SIGALRM held back, so the ticks reach the
    // writer.
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);
    std::vector<char> received;
    std::thread reader;
    if (c.drains) {
      reader = std::thread([&] {
        std::vector<char> chunk(4096);
        for (ssize_t got; (got = read(ends[0], chunk.data(), chunk.size())) > 0;) {
          received.insert(received.end(), chunk.begin(), chunk.begin() + got);
          std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
      });
    }
    pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);
    struct sigaction action = {};
    action.sa_handler = &CountTick;
    action.sa_flags = c.restarts ? SA_RESTART : 0;
    sigaction(SIGALRM, &action, nullptr);
    const itimerval ticks = {{0, c.tick_microseconds}, {0, c.tick_microseconds}};
    setitimer(ITIMER_REAL, &ticks, nullptr);
    errno = 9999;
    const std::uint32_t written = VeskWrite(writer, bytes.data(), 0, kCount);
    const int reason = errno;
    // Then a write into a pipe that is still full.
    const std::uint32_t second = c.drains ? 0 : VeskWrite(writer, bytes.data(), 0, kCount);
    const int second_reason = errno;
    const itimerval stop = {};
    setitimer(ITIMER_REAL, &stop, nullptr);
    const std::int64_t position = vesk_test::TrackedPosition(writer);
    VeskClose(writer);
    if (c.drains) {
      reader.join();
    } else {
      const int capacity = fcntl(ends[0], F_GETPIPE_SZ);
      if (written != static_cast<std::uint32_t>(capacity)) {
        return 10;  // the first piece fills the pipe, and the next one waits
      }
      if (second != 0 || second_reason != EINTR) {
        return 11;  // nothing fits: the signal ends the wait before any byte
      }
    }
    if (c.drains && c.restarts && written != kCount) {
      return 20;  // with SA_RESTART no piece ends the write
    }
    if (written == 0 || reason != 9999) {
      return 30;  // part of the way or whole: what moved, and the host's errno
    }
    if (position != static_cast<std::int64_t>(written)) {
      return 31;  // the position moved by what moved
    }
    if (c.drains && (received.size() != written ||
                     !std::equal(received.begin(), received.end(), bytes.begin()))) {
      return 40;  // the reader has exactly what the write says it moved
    }
    return 0;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
}

INSTANTIATE_TEST_SUITE_P(
    HostsTimers, PipeWriteUnderSignalsTest,
    ::testing::Values(TickCase{"ADrainedPipeWithSaRestart", true, true, 1000},
                      TickCase{"ADrainedPipeWithoutSaRestart", false, true, 1000},
                      TickCase{"AFullPipeWithoutSaRestart", false, false, 100000}),
    [](const auto& test) { return std::string(test.param.name); });

// A reader that leaves part of the way through a write: the system takes
// what it took, raises SIGPIPE at once and refuses the rest. The host,
// with SIGPIPE's default in force, lives and is told what moved, with
// EPIPE; no SIGPIPE is left for it. One it held back itself before the
// write is its own, and stays pending. In a child, which the signal would
// end.
class ReaderLeavesTest : public TransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReaderLeavesTest, TheWriteEndsWithWhatMovedAndTheHostLives) {
  const bool host_holds_it_back = GetParam();
  constexpr std::uint32_t kCount = 4u << 20;
  constexpr std::size_t kTaken = 200000;
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    signal(SIGPIPE, SIG_DFL);
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    if (host_holds_it_back) {
      pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
    }
    int ends[2];
    if (pipe(ends) != 0) {
      return 1;
    }
    const VeskHandle writer = VeskOpenW(("/proc/self/fd/" + std::to_string(ends[1])).c_str());
    close(ends[1]);
    std::thread reader([&] {
      std::vector<char> chunk(4096);
      for (std::size_t taken = 0; taken < kTaken;) {
        const ssize_t got = read(ends[0], chunk.data(), chunk.size());
        if (got <= 0) {
          break;
        }
        taken += static_cast<std::size_t>(got);
      }
      close(ends[0]);
    });
    const std::vector<char> bytes(kCount, 'p');
    errno = 9999;
    const std::uint32_t written = VeskWrite(writer, bytes.data(), 0, kCount);
    const int reason = errno;
    reader.join();
    sigset_t pending;
    sigpending(&pending);
    if (written < kTaken || written >= kCount) {
      return 2;
    }
    if (reason != EPIPE) {
      return 3;
    }
    if ((sigismember(&pending, SIGPIPE) == 1) != host_holds_it_back) {
      return 4;
    }
    if (vesk_test::TrackedPosition(writer) != static_cast<std::int64_t>(written)) {
      return 5;
    }
    VeskClose(writer);
    if (host_holds_it_back) {
      const struct timespec no_wait = {};
      sigtimedwait(&broken_pipe, nullptr, &no_wait);
      pthread_sigmask(SIG_UNBLOCK, &broken_pipe, nullptr);
    }
    return 0;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
}

INSTANTIATE_TEST_SUITE_P(SigpipeHeldBackOrNot, ReaderLeavesTest, ::testing::Bool(),
                         [](const auto& test) {
                           return std::string(test.param ? "TheHostHoldsSigpipeBack"
                                                         : "SigpipesDefaultInForce");
                         });

// Linux moves at most 0x7ffff000 bytes a call, and the layer at most 2^30:
// a larger transfer takes several, each asking for what is left from where
// the last one ended. A read of 2^30 + 5 bytes from a longer file fills
// exactly the host's count, and a write of as many from longer memory puts
// exactly them in the file.
class LargeTransferTest : public TransferTest {
 protected:
  static constexpr std::size_t kCount = (std::size_t{1} << 30) + 5;
  static constexpr std::size_t kBehind = 4096;
  static constexpr std::size_t kMapped = kCount + 1 + kBehind;

  void SetUp() override {
    TransferTest::SetUp();
    // The memory, the file's pages and some room: about 3 GiB free.
    if (AvailableMemory() < (std::uint64_t{3} << 30)) {
      GTEST_SKIP() << "needs about 3 GiB of free memory, which this machine does not have";
    }
    void* mapped =
        mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
      GTEST_SKIP() << "cannot map 1 GiB of memory in this process";
    }
    memory_ = static_cast<unsigned char*>(mapped);
    std::memset(memory_ + kCount, 'Z', kMapped - kCount);
  }
  void TearDown() override {
    if (memory_ != nullptr) {
      munmap(memory_, kMapped);
    }
    TransferTest::TearDown();
  }
  static std::uint64_t AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kibibytes = 0;
    while (meminfo >> key >> kibibytes) {
      if (key == "MemAvailable:") {
        return kibibytes << 10;
      }
      meminfo.ignore(64, '\n');
    }
    return 0;
  }
  // Nothing behind the count and its NUL was written.
  bool BehindUntouched() const {
    for (std::size_t k = kCount + 1; k < kMapped; ++k) {
      if (memory_[k] != 'Z') {
        return false;
      }
    }
    return true;
  }

  unsigned char* memory_ = nullptr;
};

TEST_F(LargeTransferTest, AReadOfMoreThanOneCallFillsExactlyTheCount) {
  // Holes up to the count, then bytes a read that asked for too much would
  // bring.
  const std::string path = PathOf("large");
  vesk_test::WriteFileBytes(path, "");
  const int descriptor = open(path.c_str(), O_WRONLY);
  ASSERT_GE(descriptor, 0);
  const std::string tail(kBehind, 'F');
  ASSERT_EQ(pwrite(descriptor, tail.data(), tail.size(), static_cast<off_t>(kCount)),
            static_cast<ssize_t>(tail.size()));
  close(descriptor);
  const VeskHandle handle = VeskOpenR(path.c_str());
  EXPECT_EQ(VeskRead(handle, memory_, 0, static_cast<std::uint32_t>(kCount)), kCount);
  EXPECT_EQ(memory_[kCount], 0);
  EXPECT_TRUE(BehindUntouched());
  EXPECT_EQ(TrackedPosition(handle), static_cast<std::int64_t>(kCount));
  VeskClose(handle);
}

// Anything but a regular file: a device takes or gives every piece, so the
// whole count moves, as WriteFile and ReadFile move it there; a pipe whose
// reader drains it takes every piece too. No piece is called an
// interruption when no signal came.
TEST_F(LargeTransferTest, ADeviceTakesAndGivesTheWholeCount) {
  const VeskHandle sink = VeskOpenW("/dev/null");
  ASSERT_NE(sink, VESK_INVALID_HANDLE);
  errno = 9999;
  EXPECT_EQ(VeskWrite(sink, memory_, 0, static_cast<std::uint32_t>(kCount)), kCount);
  EXPECT_EQ(errno, 9999);
  EXPECT_EQ(TrackedPosition(sink), static_cast<std::int64_t>(kCount));
  VeskClose(sink);

  const VeskHandle zeros = VeskOpenR("/dev/zero");
  ASSERT_NE(zeros, VESK_INVALID_HANDLE);
  std::memset(memory_, 'Z', kMapped);
  EXPECT_EQ(VeskRead(zeros, memory_, 0, static_cast<std::uint32_t>(kCount)), kCount);
  EXPECT_EQ(memory_[0], 0);
  EXPECT_EQ(memory_[kCount - 1], 0);
  EXPECT_EQ(memory_[kCount], 0);
  EXPECT_TRUE(BehindUntouched());
  EXPECT_EQ(TrackedPosition(zeros), static_cast<std::int64_t>(kCount));
  VeskClose(zeros);
}

TEST_F(LargeTransferTest, APipeWhoseReaderDrainsItTakesTheWholeCount) {
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::uint64_t drained = 0;
  std::thread reader([&] {
    const int descriptor = open(fifo.c_str(), O_RDONLY);
    std::vector<char> chunk(1 << 20);
    for (ssize_t got; (got = read(descriptor, chunk.data(), chunk.size())) > 0;) {
      drained += static_cast<std::uint64_t>(got);
    }
    close(descriptor);
  });
  // The reader's open may come after this one's: a writer without a
  // reader is refused, as CreateFileA refuses it.
  VeskHandle writer = VESK_INVALID_HANDLE;
  for (int attempt = 0; attempt < 500 && writer == VESK_INVALID_HANDLE; ++attempt) {
    writer = VeskOpenW(fifo.c_str());
    if (writer == VESK_INVALID_HANDLE) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_NE(writer, VESK_INVALID_HANDLE);
  errno = 9999;
  EXPECT_EQ(VeskWrite(writer, memory_, 0, static_cast<std::uint32_t>(kCount)), kCount);
  EXPECT_EQ(errno, 9999);
  VeskClose(writer);
  reader.join();
  EXPECT_EQ(drained, kCount);
}

TEST_F(LargeTransferTest, AWriteOfMoreThanOneCallWritesExactlyTheCount) {
  const VeskHandle handle = VeskOpenW(PathOf("large").c_str());
  EXPECT_EQ(VeskWrite(handle, memory_, 0, static_cast<std::uint32_t>(kCount)), kCount);
  EXPECT_EQ(TrackedPosition(handle), static_cast<std::int64_t>(kCount));
  VeskClose(handle);
  EXPECT_EQ(vesk_test::FileSize(PathOf("large")), kCount);
  EXPECT_TRUE(BehindUntouched());
}
#endif

}  // namespace
