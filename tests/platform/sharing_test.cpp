// Sharing as the three opens ask for it. Windows refuses a new open when an
// open handle's sharing does not allow the new access, or when the new
// open's sharing does not allow an open handle's access; the POSIX layer
// does the same. A refused open must not touch the file.
#include <gtest/gtest.h>

#include <string>

#include "support/library_test.h"
#include "vesk.h"

#if !defined(_WIN32)
#include "support/child_process.h"
#endif

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <new>
#include <vector>

#include "platform/posix/share_locks.h"
#endif

namespace {

using OpenFunction = VeskHandle(VESK_CALL*)(const char*);
using vesk_test::LibraryTest;
using vesk_test::ReadFileBytes;

struct SharingCase {
  const char* name;
  OpenFunction held;
  OpenFunction second;
  bool second_opens;
};

constexpr const char* kContents = "contents that a refused open must not empty";

class SharingTest : public LibraryTest, public ::testing::WithParamInterface<SharingCase> {
 protected:
  std::string PreparedFile() {
    const std::string path = PathOf("shared.txt");
    vesk_test::WriteFileBytes(path, kContents);
    return path;
  }
  // The first open of the case; a VeskOpenW holder writes the contents back
  // that its open emptied.
  VeskHandle Hold(const std::string& path) {
    const VeskHandle held = GetParam().held(path.c_str());
    if (held != VESK_INVALID_HANDLE && GetParam().held == &VeskOpenW) {
      VeskWrite(held, kContents, 0, static_cast<uint32_t>(std::string(kContents).size()));
    }
    return held;
  }
};

TEST_P(SharingTest, WithinOneProcess) {
  const std::string path = PreparedFile();
  const VeskHandle held = Hold(path);
  ASSERT_NE(held, VESK_INVALID_HANDLE);
  const VeskHandle second = GetParam().second(path.c_str());
  if (GetParam().second_opens) {
    EXPECT_NE(second, VESK_INVALID_HANDLE);
    EXPECT_NE(second, 0u);
    VeskClose(second);
  } else {
    EXPECT_EQ(second, VESK_INVALID_HANDLE);
    EXPECT_EQ(vesk_test::UsedSlots(), 1);
  }
  VeskClose(held);
  EXPECT_EQ(ReadFileBytes(path), kContents);
  // Once the holder is gone, the open that was refused succeeds.
  const VeskHandle later = GetParam().second(path.c_str());
  EXPECT_NE(later, VESK_INVALID_HANDLE);
  VeskClose(later);
}

#if !defined(_WIN32)
// The same across processes: the child makes the second open.
TEST_P(SharingTest, AcrossProcesses) {
  const std::string path = PreparedFile();
  const VeskHandle held = Hold(path);
  ASSERT_NE(held, VESK_INVALID_HANDLE);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const VeskHandle second = GetParam().second(path.c_str());
    _exit(second == VESK_INVALID_HANDLE ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) == 0, GetParam().second_opens);
  VeskClose(held);
  if (!GetParam().second_opens) {
    EXPECT_EQ(ReadFileBytes(path), kContents);
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(Opens, SharingTest,
                         ::testing::Values(
                             // VeskOpenW shares nothing: every other open fails.
                             SharingCase{"WriteThenRead", &VeskOpenW, &VeskOpenR, false},
                             SharingCase{"WriteThenWrite", &VeskOpenW, &VeskOpenW, false},
                             SharingCase{"WriteThenReadWrite", &VeskOpenW, &VeskOpenRW, false},
                             // VeskOpenR shares reading only.
                             SharingCase{"ReadThenRead", &VeskOpenR, &VeskOpenR, true},
                             SharingCase{"ReadThenWrite", &VeskOpenR, &VeskOpenW, false},
                             SharingCase{"ReadThenReadWrite", &VeskOpenR, &VeskOpenRW, false},
                             // VeskOpenRW shares both, but VeskOpenR shares no writing.
                             SharingCase{"ReadWriteThenRead", &VeskOpenRW, &VeskOpenR, false},
                             SharingCase{"ReadWriteThenReadWrite", &VeskOpenRW, &VeskOpenRW, true},
                             SharingCase{"ReadWriteThenWrite", &VeskOpenRW, &VeskOpenW, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LibraryTest, ManyReadersShareAFileAndAWriterWaitsForTheLastOne) {
  const std::string path = PathOf("shared.txt");
  vesk_test::WriteFileBytes(path, kContents);
  VeskHandle readers[5];
  for (VeskHandle& reader : readers) {
    reader = VeskOpenR(path.c_str());
    ASSERT_NE(reader, VESK_INVALID_HANDLE);
  }
  for (const VeskHandle reader : readers) {
    EXPECT_EQ(VeskOpenW(path.c_str()), VESK_INVALID_HANDLE);
    VeskClose(reader);
  }
  const VeskHandle writer = VeskOpenW(path.c_str());
  EXPECT_NE(writer, VESK_INVALID_HANDLE);
  VeskClose(writer);
}

#if !defined(_WIN32)
// Sharing is a rule for files. Windows does not lock NUL or a console
// against other opens, so /dev/null stays open to every open while one
// VeskOpenW holds it, in this process and in others.
TEST_F(LibraryTest, DevicesAreNotLockedLikeFiles) {
  const VeskHandle held = VeskOpenW("/dev/null");
  ASSERT_NE(held, VESK_INVALID_HANDLE);
  const VeskHandle second = VeskOpenW("/dev/null");
  EXPECT_NE(second, VESK_INVALID_HANDLE);
  VeskClose(second);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    _exit(VeskOpenR("/dev/null") == VESK_INVALID_HANDLE ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  VeskClose(held);
}

// Sharing is made of record locks on ranges far beyond the data, so a
// record lock over the whole file (a length of 0: to every offset there
// will be) meets them: while one is held, traditional or of an open file
// description, by another program or by the host itself, every open of the
// file through the library is refused, and at once, never left waiting for
// it; a lock over the file's bytes alone meets none of them, and the opens
// go on. (Windows has no such locks; this is the price of sharing on
// Linux.) A refused open closes its descriptor, and with it the host's own
// traditional locks on the file: for that holder only the first open
// meets the lock. In a child, which an open that waited would hang.
struct RecordLockCase {
  const char* name;
  bool held_by_the_host;
  int command;
  short type;
  bool whole_file;
};

class RecordLockTest : public LibraryTest, public ::testing::WithParamInterface<RecordLockCase> {};

TEST_P(RecordLockTest, RefusesEveryOpenAtOnceWhenItCoversTheWholeFile) {
  const RecordLockCase& c = GetParam();
  const std::string path = PathOf("locked");
  vesk_test::WriteFileBytes(path, kContents);
  const auto take_lock = [&] {
    const int descriptor = open(path.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = c.type;
    lock.l_whence = SEEK_SET;
    lock.l_len = c.whole_file ? 0 : static_cast<off_t>(std::string(kContents).size());
    return descriptor >= 0 && fcntl(descriptor, c.command, &lock) == 0 ? descriptor : -1;
  };
  const int held = c.held_by_the_host ? -2 : take_lock();
  ASSERT_NE(held, -1);
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    alarm(10);  // an open that waited for the lock ends here
    if (c.held_by_the_host && take_lock() < 0) {
      return 30;
    }
    const bool loses_it = c.held_by_the_host && c.command == F_SETLK;
    const auto start = std::chrono::steady_clock::now();
    int step = 10;
    for (const OpenFunction vesk_open : {&VeskOpenR, &VeskOpenRW, &VeskOpenW}) {
      const VeskHandle handle = vesk_open(path.c_str());
      if ((handle == VESK_INVALID_HANDLE) != c.whole_file) {
        return step;
      }
      VeskClose(handle);
      if (loses_it) {
        break;
      }
      ++step;
    }
    const bool waited = std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500);
    return waited ? 20 : 0;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
  if (held >= 0) {
    close(held);
  }
  if (c.whole_file) {
    EXPECT_EQ(ReadFileBytes(path), kContents);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locks, RecordLockTest,
    ::testing::Values(
        RecordLockCase{"AnotherProgramsTraditionalReadLock", false, F_SETLK, F_RDLCK, true},
        RecordLockCase{"AnotherProgramsTraditionalWriteLock", false, F_SETLK, F_WRLCK, true},
        RecordLockCase{"AnotherProgramsOfdReadLock", false, F_OFD_SETLK, F_RDLCK, true},
        RecordLockCase{"AnotherProgramsOfdWriteLock", false, F_OFD_SETLK, F_WRLCK, true},
        RecordLockCase{"TheHostsOwnTraditionalLock", true, F_SETLK, F_WRLCK, true},
        RecordLockCase{"TheHostsOwnOfdLock", true, F_OFD_SETLK, F_WRLCK, true},
        RecordLockCase{"ALockOverTheFilesBytesAlone", false, F_SETLK, F_WRLCK, false},
        RecordLockCase{"AnOfdLockOverTheFilesBytesAlone", false, F_OFD_SETLK, F_WRLCK, false}),
    [](const auto& test) { return std::string(test.param.name); });

// An open holds the gate byte for a few system calls. One that never lets
// go (a peer stopped half way through its open, by Ctrl-Z or a debugger)
// is waited for about 2 seconds and then gone on without, so the opens are
// neither hung nor refused; and every open waits that long, none skips the
// gate. The lock stands for the peer's: a lock of an open file description
// of its own, of the gate byte alone.
TEST_F(LibraryTest, AnOpenWaitsForAHeldGateAndThenGoesOn) {
  const std::string path = PathOf("gate");
  vesk_test::WriteFileBytes(path, kContents);
  const int peer = open(path.c_str(), O_RDWR);
  ASSERT_GE(peer, 0);
  struct flock gate = {};
  gate.l_type = F_WRLCK;
  gate.l_whence = SEEK_SET;
  gate.l_start = vesk::platform::posix::kGateByte;
  gate.l_len = 1;
  ASSERT_EQ(fcntl(peer, F_OFD_SETLK, &gate), 0);
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    alarm(30);  // an open that never gave up ends here
    int step = 10;
    for (const OpenFunction vesk_open : {&VeskOpenR, &VeskOpenW}) {
      const auto start = std::chrono::steady_clock::now();
      const VeskHandle handle = vesk_open(path.c_str());
      const auto waited = std::chrono::steady_clock::now() - start;
      if (handle == VESK_INVALID_HANDLE) {
        return step;
      }
      if (waited < std::chrono::milliseconds(1500) || waited > std::chrono::seconds(10)) {
        return step + 1;
      }
      VeskClose(handle);
      step += 10;
    }
    return 0;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
  close(peer);
}

// Counters shared by all processes of the race below.
struct RaceTally {
  std::atomic<int> wrong_refusals;
  std::atomic<int> double_grants;
  std::atomic<int> exclusive_holders;
  std::atomic<int> exclusive_grants;
  std::atomic<int> started;
  std::atomic<int> readers_done;
};

// Many processes open one file at once. An open is refused when an open
// that is held forbids it, as on Windows, where a failed open never makes
// another fail (the layer also gives up on one that meets opens in
// progress 200 times in a row, which these rounds never see): a legal
// VeskOpenR beside a held one opens, however many conflicting VeskOpenW
// are being attempted meanwhile; and two VeskOpenW are never held
// together.
TEST_F(LibraryTest, RacingOpensAcrossProcessesRefuseOnlyWhatIsHeld) {
  constexpr int kReaderRounds = 20000;
  enum Role { kConflictingWriter, kLegalReader, kExclusiveWriter };
  const std::string readers_file = PathOf("read-shared");
  const std::string writers_file = PathOf("write-exclusive");
  vesk_test::WriteFileBytes(readers_file, kContents);
  vesk_test::WriteFileBytes(writers_file, kContents);
  void* shared =
      mmap(nullptr, sizeof(RaceTally), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* tally = new (shared) RaceTally{};
  const VeskHandle held_reader = VeskOpenR(readers_file.c_str());
  ASSERT_NE(held_reader, VESK_INVALID_HANDLE);

  // Each role in a process of its own: conflicting writers and a legal
  // reader on the shared file, and two writers on the exclusive one. The
  // writers go on until the reader is done.
  const std::vector<Role> roles = {kConflictingWriter, kConflictingWriter, kConflictingWriter,
                                   kLegalReader,       kExclusiveWriter,   kExclusiveWriter};
  std::vector<pid_t> children;
  for (const Role role : roles) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ++tally->started;
      while (tally->started.load() < static_cast<int>(roles.size())) {
      }
      for (int round = 0; role == kLegalReader ? round < kReaderRounds : !tally->readers_done;
           ++round) {
        if (role == kConflictingWriter) {
          const VeskHandle writer = VeskOpenW(readers_file.c_str());
          if (writer != VESK_INVALID_HANDLE) {
            ++tally->double_grants;  // a held VeskOpenR forbids it
            VeskClose(writer);
          }
        } else if (role == kLegalReader) {
          const VeskHandle reader = VeskOpenR(readers_file.c_str());
          if (reader == VESK_INVALID_HANDLE) {
            ++tally->wrong_refusals;
          }
          VeskClose(reader);
        } else {
          const VeskHandle writer = VeskOpenW(writers_file.c_str());
          if (writer != VESK_INVALID_HANDLE) {
            if (++tally->exclusive_holders != 1) {
              ++tally->double_grants;
            }
            ++tally->exclusive_grants;
            --tally->exclusive_holders;
            VeskClose(writer);
          }
        }
      }
      if (role == kLegalReader) {
        tally->readers_done = 1;
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  VeskClose(held_reader);
  EXPECT_EQ(tally->wrong_refusals.load(), 0);
  EXPECT_EQ(tally->double_grants.load(), 0);
  EXPECT_GT(tally->exclusive_grants.load(), 0);
  munmap(shared, sizeof(RaceTally));
}
#endif

}  // namespace
