// The POSIX layer where the system fails it, or where another open or
// process acts in the middle of one of its calls: each failure gives the
// Windows outcome with the system's reason, and leaves nothing behind (no
// descriptor, no file the open made, no handle record). The failures are
// the interposed system calls' (system_faults.h), as on a machine where the
// call fails that way: a network or FUSE file system, a seccomp filter, a
// file system without open-file-description locks.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/handle_table.h"
#include "platform/posix/share_locks.h"
#include "platform/system.h"
#include "support/library_test.h"
#include "support/scratch_directory.h"
#include "support/system_faults.h"
#include "vesk.h"

namespace {

namespace platform = vesk::platform;
using platform::Handle;
using platform::kInvalidHandle;
using platform::TransferOutcome;
using vesk_test::FileExists;
using vesk_test::ReadFileBytes;
using vesk_test::SystemCall;
using vesk_test::SystemFault;
using vesk_test::SystemFaults;
using vesk_test::WriteFileBytes;

constexpr int kHostsErrno = 9999;
constexpr std::uint32_t kReadWrite = platform::kGenericRead | platform::kGenericWrite;
constexpr std::uint32_t kShareAll = platform::kShareRead | platform::kShareWrite;
// The flags the layer opens with (besides the access): every open waits for
// nothing, keeps its descriptor from programs and takes no terminal.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Every free handle record of the layer, reserved.
std::vector<int> ReserveEveryHandleRecord() {
  std::vector<int> reserved;
  for (int record = platform::posix::ReserveHandleRecord(); record >= 0;
       record = platform::posix::ReserveHandleRecord()) {
    reserved.push_back(record);
  }
  return reserved;
}

void CancelHandleRecords(const std::vector<int>& reserved) {
  for (const int record : reserved) {
    platform::posix::CancelHandleRecord(record);
  }
}

// How many of the layer's handle records are free.
int FreeHandleRecords() {
  const std::vector<int> reserved = ReserveEveryHandleRecord();
  CancelHandleRecords(reserved);
  return static_cast<int>(reserved.size());
}

class PosixFailuresTest : public vesk_test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    descriptors_before_ = OpenDescriptors();
    free_records_before_ = FreeHandleRecords();
  }
  void TearDown() override {
    EXPECT_EQ(OpenDescriptors(), descriptors_before_) << "a descriptor was left open";
    EXPECT_EQ(FreeHandleRecords(), free_records_before_) << "a handle record was left in use";
    LibraryTest::TearDown();
  }
  Handle OpenThroughTheLayer(const std::string& path, std::uint32_t access = kReadWrite,
                             std::uint32_t sharing = kShareAll,
                             std::uint32_t creation = platform::kOpenAlways) {
    return platform::OpenSystemFile(path.c_str(), access, sharing, creation);
  }
  int descriptors_before_ = 0;
  int free_records_before_ = 0;
};

// An open the system fails part of the way: refused with the system's
// reason, and the file as it was (one the open made is gone again).
struct OpenFailureCase {
  const char* name;
  VeskHandle(VESK_CALL* open)(const char*);
  const char* contents;  // of the file before the open; nullptr: no file
  SystemFault fault;
};

class OpenFailureTest : public PosixFailuresTest,
                        public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailureTest, IsRefusedWithTheSystemsReasonAndLeavesTheFileAsItWas) {
  const OpenFailureCase& c = GetParam();
  const std::string path = PathOf("f");
  if (c.contents != nullptr) {
    WriteFileBytes(path, c.contents);
  }
  {
    SystemFaults faults(c.fault);
    errno = kHostsErrno;
    EXPECT_EQ(c.open(path.c_str()), VESK_INVALID_HANDLE);
    EXPECT_EQ(errno, c.fault.error);
    EXPECT_EQ(vesk_test::FaultsMet(c.fault.call), 1);
  }
  if (c.contents == nullptr) {
    EXPECT_FALSE(FileExists(path));
  } else {
    EXPECT_EQ(ReadFileBytes(path), c.contents);
  }
  EXPECT_EQ(vesk_test::UsedSlots(), 0);
  // Nothing of the refused open's is left: the next one succeeds.
  const VeskHandle next = VeskOpenRW(path.c_str());
  EXPECT_NE(next, VESK_INVALID_HANDLE);
  VeskClose(next);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OpenFailureTest,
    ::testing::Values(OpenFailureCase{"TheFileItMadeCannotBeLookedAt",
                                      &VeskOpenW,
                                      nullptr,
                                      {.call = SystemCall::kFstat, .error = EIO}},
                      OpenFailureCase{"AnExistingFileCannotBeLookedAt",
                                      &VeskOpenRW,
                                      "kept",
                                      {.call = SystemCall::kFstat, .error = EIO}},
                      OpenFailureCase{"TheFileCannotBeEmptied",
                                      &VeskOpenW,
                                      "kept",
                                      {.call = SystemCall::kFtruncate, .error = EIO}}),
    [](const auto& test) { return std::string(test.param.name); });

// A name that is there at the exclusive create and gone at the open of what
// is there (another program removed it in between, or removed it and made
// it again): the next attempt creates it, or opens the file made again, as
// CreateFileA would have.
class RemovedInBetweenTest : public PosixFailuresTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(RemovedInBetweenTest, TheNextAttemptOpensWhatIsThereThen) {
  const bool made_again = GetParam();
  const std::string path = PathOf("removed");
  SystemFaults faults;
  if (made_again) {
    WriteFileBytes(path, "again");
  } else {
    faults.Arm({.call = SystemCall::kOpen,
                .key = O_RDWR | kOpenFlags | O_CREAT | O_EXCL,
                .error = EEXIST});
  }
  faults.Arm({.call = SystemCall::kOpen, .key = O_RDWR | kOpenFlags, .error = ENOENT});
  errno = kHostsErrno;
  const VeskHandle handle = VeskOpenRW(path.c_str());
  ASSERT_NE(handle, VESK_INVALID_HANDLE);
  EXPECT_EQ(errno, kHostsErrno);
  EXPECT_EQ(vesk_test::FaultsMet(SystemCall::kOpen), made_again ? 1 : 2);
  EXPECT_EQ(VeskWrite(handle, "made", 0, 4), 4u);
  VeskClose(handle);
  EXPECT_EQ(ReadFileBytes(path), made_again ? "maden" : "made");
}

INSTANTIATE_TEST_SUITE_P(Races, RemovedInBetweenTest, ::testing::Bool(), [](const auto& test) {
  return std::string(test.param ? "AndMadeAgain" : "AndNotMadeAgain");
});

// A name that meets a link to nothing at every attempt (links made faster
// than the open follows them) is given up after as many links as Linux
// follows in one name: ELOOP, as for a loop of links.
TEST_F(PosixFailuresTest, AnOpenThatKeepsMeetingLinksToNothingGivesUp) {
  const std::string link = PathOf("link");
  ASSERT_EQ(symlink("nothing", link.c_str()), 0);
  constexpr int kAttempts = 41;  // the first and 40 links followed
  SystemFaults faults({.call = SystemCall::kOpen,
                       .key = O_RDWR | kOpenFlags | O_CREAT | O_EXCL,
                       .error = EEXIST,
                       .times = kAttempts});
  faults.Arm(
      {.call = SystemCall::kOpen, .key = O_RDWR | kOpenFlags, .error = ENOENT, .times = kAttempts});
  errno = kHostsErrno;
  EXPECT_EQ(VeskOpenRW(link.c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(vesk_test::FaultsMet(SystemCall::kOpen), 2 * kAttempts);
  EXPECT_FALSE(FileExists(PathOf("nothing")));
}

// An open that made the file and finds another open holding it when it
// claims its sharing (that open came in between, from this process or
// another): refused, and the file, now the other open's, stays.
std::string taken_path;
VeskHandle taken_by = 0;

void OpenTheFileFirst() {
  taken_by = VeskOpenW(taken_path.c_str());
}

TEST_F(PosixFailuresTest, AFileItMadeThatAnotherOpenTookFirstStays) {
  taken_path = PathOf("taken");
  SystemFaults faults({.call = SystemCall::kFstat, .meanwhile = &OpenTheFileFirst});
  errno = kHostsErrno;
  EXPECT_EQ(VeskOpenW(taken_path.c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(errno, EBUSY);
  ASSERT_NE(taken_by, VESK_INVALID_HANDLE);
  EXPECT_TRUE(FileExists(taken_path));
  EXPECT_EQ(VeskWrite(taken_by, "other", 0, 5), 5u);
  VeskClose(taken_by);
  EXPECT_EQ(ReadFileBytes(taken_path), "other");
}

// The open's own descriptor lands on a standard stream (the host closed
// it), and no descriptor above them is free: the system's reason.
TEST_F(PosixFailuresTest, NoDescriptorAboveTheStandardStreamsRefusesTheOpen) {
  const std::string path = PathOf("f");
  WriteFileBytes(path, "f");
  const int saved_input = dup(STDIN_FILENO);
  ASSERT_GE(saved_input, 0);
  close(STDIN_FILENO);
  int reason = 0;
  VeskHandle handle = 0;
  {
    SystemFaults faults({.call = SystemCall::kFcntl, .key = F_DUPFD_CLOEXEC, .error = EMFILE});
    handle = VeskOpenR(path.c_str());
    reason = errno;
  }
  const bool standard_input_free = fcntl(STDIN_FILENO, F_GETFD) < 0;
  dup2(saved_input, STDIN_FILENO);
  close(saved_input);
  EXPECT_EQ(handle, VESK_INVALID_HANDLE);
  EXPECT_EQ(reason, EMFILE);
  EXPECT_TRUE(standard_input_free) << "the refused open left its descriptor on standard input";
}

// The size, the pointer and the end of file where the system cannot tell
// the size or the pointer: the call fails with its reason, the pointer
// stays where it was.
struct QueryFailureCase {
  const char* name;
  std::function<bool(Handle)> call;
  std::vector<SystemFault> faults;
  int reason;
};

class QueryFailureTest : public PosixFailuresTest,
                         public ::testing::WithParamInterface<QueryFailureCase> {};

TEST_P(QueryFailureTest, FailsWithTheReasonAndLeavesThePointer) {
  const QueryFailureCase& c = GetParam();
  WriteFileBytes(PathOf("f"), "0123456789");
  const Handle handle = OpenThroughTheLayer(PathOf("f"));
  ASSERT_NE(handle, kInvalidHandle);
  std::uint32_t high = 0;
  ASSERT_TRUE(platform::SetSystemFilePointer(handle, 4, &high, platform::kFileBegin, nullptr));
  {
    SystemFaults faults;
    for (const SystemFault& fault : c.faults) {
      faults.Arm(fault);
    }
    errno = kHostsErrno;
    EXPECT_FALSE(c.call(handle));
    EXPECT_EQ(errno, c.reason);
  }
  std::uint32_t low = 0;
  high = 0;
  EXPECT_TRUE(platform::SetSystemFilePointer(handle, 0, &high, platform::kFileCurrent, &low));
  EXPECT_EQ(low, 4u);
  EXPECT_EQ(vesk_test::FileSize(PathOf("f")), 10u);
  platform::CloseSystemHandle(handle);
}

bool SizeTold(Handle handle) {
  std::uint32_t low = 0;
  std::uint32_t high = 0x5EED;
  const bool told = platform::GetSystemFileSize(handle, &low, &high);
  return told || low != platform::kInvalidFileSize || high != 0x5EED;
}

bool Moved(Handle handle, std::uint32_t distance, std::uint32_t method) {
  std::uint32_t high = distance >= 0x80000000u ? 0xFFFFFFFFu : 0;
  return platform::SetSystemFilePointer(handle, distance, &high, method, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, QueryFailureTest,
    ::testing::Values(
        QueryFailureCase{
            "TheSizeCannotBeTold", &SizeTold, {{.call = SystemCall::kFstat, .error = EIO}}, EIO},
        QueryFailureCase{"ThePointerCannotBeTold",
                         [](Handle handle) { return Moved(handle, 2, platform::kFileCurrent); },
                         {{.call = SystemCall::kLseek, .key = SEEK_CUR, .error = EIO}},
                         EIO},
        QueryFailureCase{
            "TheEndCannotBeTold",
            [](Handle handle) { return Moved(handle, 0xFFFFFFFEu, platform::kFileEnd); },
            {{.call = SystemCall::kFstat, .error = EIO}},
            EIO},
        QueryFailureCase{"AMethodSetFilePointerDoesNotKnow",
                         [](Handle handle) { return Moved(handle, 0, 3); },
                         {},
                         EINVAL},
        // A position the system reports that a move forward would carry
        // past the largest one there is.
        QueryFailureCase{"AMovePastTheLargestPosition",
                         [](Handle handle) { return Moved(handle, 10, platform::kFileCurrent); },
                         {{.call = SystemCall::kLseek,
                           .key = SEEK_CUR,
                           .answers = true,
                           .answer = LLONG_MAX - 5}},
                         EOVERFLOW},
        QueryFailureCase{"TheEndOfFileWhereThePointerCannotBeTold",
                         [](Handle handle) { return platform::SetSystemEndOfFile(handle) != 0; },
                         {{.call = SystemCall::kLseek, .key = SEEK_CUR, .error = EIO}},
                         EIO},
        // Past a size limit only a file that is already that long may end
        // there; one whose size cannot be told may not.
        QueryFailureCase{"TheEndOfFilePastASizeLimitWhereTheSizeCannotBeTold",
                         [](Handle handle) { return platform::SetSystemEndOfFile(handle) != 0; },
                         {{.call = SystemCall::kGetrlimit, .key = RLIMIT_FSIZE, .soft_limit = 2},
                          {.call = SystemCall::kFstat, .error = EIO}},
                         EFBIG}),
    [](const auto& test) { return std::string(test.param.name); });

// A move to the largest position there is, from a position the system
// reports, is the system's to make or refuse (here it makes it); one byte
// further is refused before it is asked.
TEST_F(PosixFailuresTest, AMoveToTheLargestPositionIsAskedOfTheSystem) {
  const Handle handle = OpenThroughTheLayer(PathOf("f"));
  ASSERT_NE(handle, kInvalidHandle);
  SystemFaults faults(
      {.call = SystemCall::kLseek, .key = SEEK_CUR, .answers = true, .answer = LLONG_MAX - 10});
  faults.Arm({.call = SystemCall::kLseek, .key = SEEK_SET, .answers = true, .answer = LLONG_MAX});
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  EXPECT_TRUE(platform::SetSystemFilePointer(handle, 10, &high, platform::kFileCurrent, &low));
  EXPECT_EQ(high, 0x7FFFFFFFu);
  EXPECT_EQ(low, 0xFFFFFFFFu);
  EXPECT_EQ(vesk_test::FaultsMet(SystemCall::kLseek), 2);
  platform::CloseSystemHandle(handle);
}

// A write while the system reports a file size limit (the faults report it;
// the process has none, so no signal can come): what the limit, the system
// and the file system each do to it.
struct LimitedWriteCase {
  const char* name;
  std::vector<SystemFault> faults;
  std::uint32_t start;  // the file pointer, in a file of that many bytes
  TransferOutcome outcome;
  std::uint32_t moved;
  int reason;
};

class LimitedWriteTest : public PosixFailuresTest,
                         public ::testing::WithParamInterface<LimitedWriteCase> {};

TEST_P(LimitedWriteTest, EndsAsTheSystemLetsIt) {
  const LimitedWriteCase& c = GetParam();
  WriteFileBytes(PathOf("f"), std::string(c.start, 's'));
  const Handle handle = OpenThroughTheLayer(PathOf("f"));
  ASSERT_NE(handle, kInvalidHandle);
  std::uint32_t high = 0;
  ASSERT_TRUE(
      platform::SetSystemFilePointer(handle, c.start, &high, platform::kFileBegin, nullptr));
  const std::string bytes(100, 'w');
  std::uint32_t moved = 12345;
  TransferOutcome outcome = TransferOutcome::kDone;
  int reason = 0;
  {
    SystemFaults faults;
    for (const SystemFault& fault : c.faults) {
      faults.Arm(fault);
    }
    errno = kHostsErrno;
    outcome = platform::WriteSystemFile(handle, bytes.data(), 100, &moved);
    reason = errno;
  }
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(moved, c.moved);
  EXPECT_EQ(reason, c.reason);
  EXPECT_EQ(vesk_test::FileSize(PathOf("f")), c.start + c.moved);
  platform::CloseSystemHandle(handle);
}

constexpr SystemFault LimitOf(long long bytes) {
  return {.call = SystemCall::kGetrlimit, .key = RLIMIT_FSIZE, .soft_limit = bytes};
}
constexpr SystemFault kLimitOf50 = LimitOf(50);

INSTANTIATE_TEST_SUITE_P(
    Writes, LimitedWriteTest,
    ::testing::Values(
        // A seccomp filter may refuse the question: no limit is known, and
        // the write is made as asked.
        LimitedWriteCase{"TheLimitCannotBeAsked",
                         {{.call = SystemCall::kGetrlimit, .key = RLIMIT_FSIZE, .error = EPERM}},
                         0,
                         TransferOutcome::kDone,
                         100,
                         kHostsErrno},
        LimitedWriteCase{
            "AWritePastTheLimit", {kLimitOf50}, 0, TransferOutcome::kRefused, 50, EFBIG},
        LimitedWriteCase{
            "FromOneByteBelowTheLimit", {kLimitOf50}, 49, TransferOutcome::kRefused, 1, EFBIG},
        LimitedWriteCase{"FromTheLimit", {kLimitOf50}, 50, TransferOutcome::kRefused, 0, EFBIG},
        // A write that ends at the limit, or one byte below it, is whole.
        LimitedWriteCase{
            "EndingAtTheLimit", {LimitOf(100)}, 0, TransferOutcome::kDone, 100, kHostsErrno},
        LimitedWriteCase{"EndingOneByteBelowTheLimit",
                         {LimitOf(101)},
                         0,
                         TransferOutcome::kDone,
                         100,
                         kHostsErrno},
        // Where the write would start is unknown: it is made as asked.
        LimitedWriteCase{"ThePointerCannotBeTold",
                         {kLimitOf50, {.call = SystemCall::kLseek, .key = SEEK_CUR, .error = EIO}},
                         0,
                         TransferOutcome::kDone,
                         100,
                         kHostsErrno},
        // The disk refuses the write before the limit is reached: the
        // disk's reason, not the limit's.
        LimitedWriteCase{"TheDiskRefusesIt",
                         {kLimitOf50, {.call = SystemCall::kWrite, .error = ENOSPC}},
                         0,
                         TransferOutcome::kRefused,
                         0,
                         ENOSPC},
        // A file system that takes no more (a FUSE one's write of 0): the
        // write ends with what moved, as without a limit.
        LimitedWriteCase{"TheFileTakesNoMore",
                         {kLimitOf50, {.call = SystemCall::kWrite, .most = 0}},
                         0,
                         TransferOutcome::kDone,
                         0,
                         kHostsErrno}),
    [](const auto& test) { return std::string(test.param.name); });

// A transfer moves at most 2^30 bytes a system call: a count of exactly that
// is one call, one byte more is two. (The system's answers stand in for
// the gigabyte, which no byte of is touched.)
struct PieceCase {
  const char* name;
  bool writes;
  std::uint32_t count;
  int calls;
};

class PieceTest : public PosixFailuresTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(PieceTest, MovesTheCountInPiecesOfAtMostTheLargest) {
  const PieceCase& c = GetParam();
  const Handle handle = OpenThroughTheLayer(PathOf("f"));
  ASSERT_NE(handle, kInvalidHandle);
  char byte = 0;
  std::uint32_t moved = 0;
  const SystemCall call = c.writes ? SystemCall::kWrite : SystemCall::kRead;
  SystemFaults faults({.call = call, .times = 2, .answers = true});
  const TransferOutcome outcome = c.writes
                                      ? platform::WriteSystemFile(handle, &byte, c.count, &moved)
                                      : platform::ReadSystemFile(handle, &byte, c.count, &moved);
  EXPECT_EQ(outcome, TransferOutcome::kDone);
  EXPECT_EQ(moved, c.count);
  EXPECT_EQ(vesk_test::FaultsMet(call), c.calls);
  platform::CloseSystemHandle(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, PieceTest,
    ::testing::Values(PieceCase{"AReadOfTheLargestPiece", false, 1u << 30, 1},
                      PieceCase{"AReadOfOneByteMore", false, (1u << 30) + 1, 2},
                      PieceCase{"AWriteOfTheLargestPiece", true, 1u << 30, 1},
                      PieceCase{"AWriteOfOneByteMore", true, (1u << 30) + 1, 2}),
    [](const auto& test) { return std::string(test.param.name); });

// A read that moves fewer bytes than asked stores its NUL behind them. A
// kernel without getrandom (before Linux 3.17) cannot say whether that byte
// may be written: it is stored as ever, and errno stays the host's.
TEST_F(PosixFailuresTest, AShortReadStoresItsNulOnAKernelWithoutGetrandom) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenR, "short", "four");
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  SystemFaults faults({.call = SystemCall::kGetrandom, .error = ENOSYS});
  errno = kHostsErrno;
  EXPECT_EQ(VeskRead(handle, buffer, 0, 10), 4u);
  EXPECT_EQ(errno, kHostsErrno);
  EXPECT_EQ(vesk_test::FaultsMet(SystemCall::kGetrandom), 1);
  EXPECT_EQ(std::string(buffer, 5), std::string("four\0", 5));
  VeskClose(handle);
}

// The dump file the diagnostics write: refused where the system fails it,
// or where every handle record is in use, with nothing left open.
TEST_F(PosixFailuresTest, ADumpFileTheSystemCannotLookAtIsRefused) {
  const std::string path = PathOf("dump");
  {
    SystemFaults faults({.call = SystemCall::kFstat, .error = EIO});
    errno = kHostsErrno;
    EXPECT_EQ(platform::CreateSystemDumpFile(path.c_str()), kInvalidHandle);
    EXPECT_EQ(errno, EIO);
  }
  const Handle next = platform::CreateSystemDumpFile(path.c_str());
  EXPECT_NE(next, kInvalidHandle);
  platform::CloseSystemHandle(next);
}

TEST_F(PosixFailuresTest, ADumpFileWithEveryHandleRecordInUseIsRefused) {
  const std::vector<int> held = ReserveEveryHandleRecord();
  EXPECT_EQ(static_cast<int>(held.size()), platform::posix::kMaxOpenHandles);
  errno = kHostsErrno;
  EXPECT_EQ(platform::CreateSystemDumpFile(PathOf("dump").c_str()), kInvalidHandle);
  EXPECT_EQ(errno, EMFILE);
  EXPECT_FALSE(FileExists(PathOf("dump")));
  CancelHandleRecords(held);
}

// Sharing on the system's open-file-description locks, where the system
// answers otherwise than Linux on a local file system does, or where
// another open's marks are in the way.
struct SharingLockCase {
  const char* name;
  SystemFault fault;
  bool second_opens;  // a VeskOpenR while a VeskOpenW holds the file
};

class SharingLockTest : public PosixFailuresTest,
                        public ::testing::WithParamInterface<SharingLockCase> {};

TEST_P(SharingLockTest, DecidesTheSecondOpenAsTheLocksAllow) {
  const SharingLockCase& c = GetParam();
  const VeskHandle held = VeskOpenW(PathOf("f").c_str());
  ASSERT_NE(held, VESK_INVALID_HANDLE);
  VeskHandle second = 0;
  {
    SystemFaults faults(c.fault);
    errno = kHostsErrno;
    second = VeskOpenR(PathOf("f").c_str());
    EXPECT_EQ(errno, c.second_opens ? kHostsErrno : EBUSY);
    EXPECT_GE(vesk_test::FaultsMet(SystemCall::kFcntl), 1);
  }
  EXPECT_EQ(second != VESK_INVALID_HANDLE, c.second_opens);
  VeskClose(second);
  VeskClose(held);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, SharingLockTest,
    ::testing::Values(
        // A file system without these locks (EINVAL): sharing is not
        // enforced, as vesk.h says.
        SharingLockCase{
            "NoSuchLocks",
            {.call = SystemCall::kFcntl, .key = F_OFD_SETLK, .error = EINVAL, .times = 1000},
            true},
        // Marks that cannot be looked at are taken as none.
        SharingLockCase{
            "MarksThatCannotBeLookedAt",
            {.call = SystemCall::kFcntl, .key = F_OFD_GETLK, .error = EINVAL, .times = 1000},
            true},
        // POSIX lets a system say EACCES where Linux says EAGAIN: a
        // conflict all the same. (The first lock is the gate, the second
        // the open's first mark.)
        SharingLockCase{
            "AConflictSaidWithEacces",
            {.call = SystemCall::kFcntl, .key = F_OFD_SETLK, .passing = 1, .error = EACCES},
            false}),
    [](const auto& test) { return std::string(test.param.name); });

// Opens that only write and share writing mark a byte each, stepping over
// the bytes others hold; one whose byte was taken and released again while
// it looked (or whose look the system refused) tries that byte again.
class SharingWritersTest : public PosixFailuresTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SharingWritersTest, EachMarkAByteOfTheirOwn) {
  const bool look_refused = GetParam();
  const std::string path = PathOf("f");
  std::vector<Handle> writers;
  for (int k = 0; k < 3; ++k) {
    writers.push_back(
        OpenThroughTheLayer(path, platform::kGenericWrite, kShareAll, platform::kOpenAlways));
    ASSERT_NE(writers.back(), kInvalidHandle) << "writer " << k;
  }
  {
    SystemFaults released(
        {.call = SystemCall::kFcntl, .key = F_OFD_SETLK, .passing = 1, .error = EAGAIN});
    if (look_refused) {
      released.Arm({.call = SystemCall::kFcntl, .key = F_OFD_GETLK, .error = EINVAL});
    }
    writers.push_back(
        OpenThroughTheLayer(path, platform::kGenericWrite, kShareAll, platform::kOpenAlways));
    EXPECT_NE(writers.back(), kInvalidHandle);
    EXPECT_EQ(vesk_test::FaultsMet(SystemCall::kFcntl), look_refused ? 2 : 1);
  }
  // And each still refuses an open that shares no writing.
  EXPECT_EQ(OpenThroughTheLayer(path, platform::kGenericRead, platform::kShareRead,
                                platform::kOpenExisting),
            kInvalidHandle);
  for (const Handle writer : writers) {
    platform::CloseSystemHandle(writer);
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SharingWritersTest, ::testing::Bool(), [](const auto& test) {
  return std::string(test.param ? "TheLookRefused" : "TheByteReleased");
});

// Another open's tentative mark (an open deciding at the same moment) makes
// an open step back and try again after a pause; one that meets it at
// every one of its 200 attempts is refused, so that no open waits long.
int other_open = -1;

void OtherOpenDecides() {
  close(other_open);
  other_open = -1;
}

class TentativeMarkTest : public PosixFailuresTest {
 protected:
  // A tentative mark that refuses readers, as an open that refuses them
  // places it while it decides.
  void HoldTentativeMark() {
    other_open = open(PathOf("f").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other_open, 0);
    namespace posix = platform::posix;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = posix::kMarkBase + 2 * posix::kMarkRangeLength;  // refuses readers
    lock.l_len = 1;
    ASSERT_EQ(fcntl(other_open, F_OFD_SETLK, &lock), 0);
  }
};

// The other open decides during a pause: the open's first call of the
// clock is the gate's, each pause after an attempt makes one more.
TEST_F(TentativeMarkTest, AnOpenThatMeetsItTriesAgainUntilItIsGone) {
  const struct {
    const char* when;
    int clock_calls_before;
    bool opens;
  } cases[] = {
      {"before the third attempt", 2, true},
      {"before the 200th, the last", 199, true},
      {"after the last attempt", 200, false},
  };
  WriteFileBytes(PathOf("f"), "f");
  for (const auto& c : cases) {
    HoldTentativeMark();
    SystemFaults faults({.call = SystemCall::kClockGettime,
                         .passing = c.clock_calls_before,
                         .meanwhile = &OtherOpenDecides});
    const VeskHandle handle = VeskOpenR(PathOf("f").c_str());
    EXPECT_EQ(handle != VESK_INVALID_HANDLE, c.opens) << c.when;
    EXPECT_EQ(vesk_test::FaultsMet(SystemCall::kClockGettime), 1) << c.when;
    VeskClose(handle);
  }
}

TEST_F(TentativeMarkTest, AnOpenThatMeetsItAtEveryAttemptIsRefused) {
  WriteFileBytes(PathOf("f"), "f");
  HoldTentativeMark();
  errno = kHostsErrno;
  EXPECT_EQ(VeskOpenR(PathOf("f").c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(errno, EBUSY);
  OtherOpenDecides();
  const VeskHandle handle = VeskOpenR(PathOf("f").c_str());
  EXPECT_NE(handle, VESK_INVALID_HANDLE);
  VeskClose(handle);
}

// SIGPIPE is held back around a write to a pipe, and taken back only when
// the write raised it: one the host was sent meanwhile (after the layer
// held the signal back, before it looked at what was pending) is the
// host's, and reaches it once the write is done.
volatile sig_atomic_t broken_pipes_seen = 0;

void SeeBrokenPipe(int) {
  broken_pipes_seen = broken_pipes_seen + 1;
}

void SendTheHostABrokenPipe() {
  raise(SIGPIPE);
}

TEST_F(PosixFailuresTest, ABrokenPipeSentToTheHostDuringAPipeWriteReachesIt) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const VeskHandle writer = VeskOpenW(("/proc/self/fd/" + std::to_string(ends[1])).c_str());
  ASSERT_NE(writer, VESK_INVALID_HANDLE);
  struct sigaction action = {};
  struct sigaction previous = {};
  action.sa_handler = &SeeBrokenPipe;
  sigaction(SIGPIPE, &action, &previous);
  broken_pipes_seen = 0;
  {
    SystemFaults faults({.call = SystemCall::kPthreadSigmask,
                         .key = SIG_BLOCK,
                         .meanwhile = &SendTheHostABrokenPipe});
    EXPECT_EQ(VeskWrite(writer, "ab", 0, 2), 2u);
    EXPECT_EQ(vesk_test::FaultsMet(SystemCall::kPthreadSigmask), 1);
  }
  EXPECT_EQ(broken_pipes_seen, 1);
  sigaction(SIGPIPE, &previous, nullptr);
  VeskClose(writer);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
