// The reason each export leaves, row by row as vesk.h's table of reasons
// gives it: errno on Linux, the thread's error code on Windows. A call that
// succeeds, or that the library refuses without asking the system, leaves
// the host's value as it was (a host may still need the reason a failed
// call of its own left); one the system refuses leaves the system's reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "support/child_process.h"
#endif

#include "support/guarded_memory.h"
#include "support/library_test.h"
#include "support/message_box_recorder.h"
#include "vesk.h"

namespace {

using vesk_test::LibraryTest;

#if defined(_WIN32)
using Reason = DWORD;
// Bit 29 marks a code of an application's own: no system call sets it.
constexpr Reason kHostsReason = 0x20005EED;
Reason CurrentReason() {
  return GetLastError();
}
void SetReason(Reason reason) {
  SetLastError(reason);
}
#else
// The Windows column's codes (winerror.h), for the one table.
constexpr unsigned long ERROR_FILE_NOT_FOUND = 2;
constexpr unsigned long ERROR_PATH_NOT_FOUND = 3;
constexpr unsigned long ERROR_ACCESS_DENIED = 5;
constexpr unsigned long ERROR_INVALID_HANDLE = 6;
constexpr unsigned long ERROR_INVALID_PARAMETER = 87;
constexpr unsigned long ERROR_SHARING_VIOLATION = 32;
constexpr unsigned long ERROR_DISK_FULL = 112;
constexpr unsigned long ERROR_ALREADY_EXISTS = 183;
constexpr unsigned long ERROR_FILENAME_EXCED_RANGE = 206;
constexpr unsigned long ERROR_NO_DATA = 232;
constexpr unsigned long ERROR_NOACCESS = 998;
constexpr unsigned long ERROR_INVALID_USER_BUFFER = 1784;
constexpr unsigned long ERROR_NO_UNICODE_TRANSLATION = 1113;
using Reason = int;
// No call of the system sets it.
constexpr Reason kHostsReason = 9999;
Reason CurrentReason() {
  return errno;
}
void SetReason(Reason reason) {
  errno = reason;
}
#endif

// A row of the table: the cause, the call that meets it, and the reason
// left on each system (kHostsReason: the host's, as it was).
struct Row {
  const char* cause;
  std::function<void()> call;
  int linux_reason;
  unsigned long windows_reason;
  // A second code the system gives for the cause (Wine's own, or the other
  // of two the table names): that one too.
  unsigned long other_windows_reason = 0;
};

class ReasonsTest : public LibraryTest {
 protected:
  Reason ReasonAfter(const std::function<void()>& call) {
    SetReason(kHostsReason);
    call();
    return CurrentReason();
  }
  void CheckRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
#if defined(_WIN32)
      const Reason expected = static_cast<Reason>(row.windows_reason);
      const Reason reason = ReasonAfter(row.call);
      if (row.other_windows_reason != 0 &&
          reason == static_cast<Reason>(row.other_windows_reason)) {
        continue;
      }
      EXPECT_EQ(reason, expected) << row.cause;
#else
      EXPECT_EQ(ReasonAfter(row.call), row.linux_reason) << row.cause;
#endif
    }
  }
  // A handle that was open and is closed: no handle at all.
  VeskHandle ClosedHandle() {
    const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "closed", "0123456789");
    VeskClose(handle);
    return handle;
  }
  char buffer_[64] = {};
};

constexpr unsigned long kHost = 0x20005EED;  // in a Windows column: the host's code
constexpr int kHostErrno = 9999;             // in the Linux column: the host's errno

TEST_F(ReasonsTest, CallsThatSucceedLeaveTheHostsReason) {
  vesk_test::AnswerMessageBoxesWith(1);
  const std::string existing = PathOf("existing");
  vesk_test::WriteFileBytes(existing, "0123456789");
  VeskHandle handle = 0;
  CheckRows({
      {"DllInit", [&] { DllInit(number_); }, kHostErrno, kHost},
      {"Dll_Info answered", [] { Dll_Info(); }, kHostErrno, kHost},
      {"VeskOpenR", [&] { handle = VeskOpenR(existing.c_str()); }, kHostErrno, 0},
      {"VeskClose", [&] { VeskClose(handle); }, kHostErrno, kHost},
      {"VeskOpenRW", [&] { handle = VeskOpenRW(existing.c_str()); }, kHostErrno,
       ERROR_ALREADY_EXISTS},
      {"VeskRead", [&] { VeskRead(handle, buffer_, 0, 4); }, kHostErrno, kHost},
      {"VeskRead at the end", [&] { VeskRead(handle, buffer_, 0, 0); }, kHostErrno, kHost},
      {"VeskWrite", [&] { VeskWrite(handle, "ab", 0, 2); }, kHostErrno, kHost},
      {"VeskGetSiz", [&] { VeskGetSiz(handle); }, kHostErrno, kHost},
      {"VeskGetPos", [&] { VeskGetPos(handle); }, kHostErrno, kHost},
      {"VeskSeek",
       [&] {
         SetText("3");
         VeskSeek(handle);
       },
       kHostErrno, kHost},
      {"VeskSetEOF", [&] { VeskSetEOF(handle); }, kHostErrno, kHost},
      {"VeskClose", [&] { VeskClose(handle); }, kHostErrno, kHost},
      {"VeskOpenW of a new file", [&] { VeskClose(VeskOpenW(PathOf("new-w").c_str())); },
       kHostErrno, 0},
      {"VeskOpenW of an existing file", [&] { VeskClose(VeskOpenW(PathOf("new-w").c_str())); },
       kHostErrno, ERROR_ALREADY_EXISTS},
      {"VeskOpenRW of a new file", [&] { VeskClose(VeskOpenRW(PathOf("new-rw").c_str())); },
       kHostErrno, 0},
  });
}

// What the library refuses itself, without asking the system, leaves the
// host's reason too.
TEST_F(ReasonsTest, RefusalsOfTheLibrarysOwnLeaveTheHostsReason) {
  const VeskHandle closed = ClosedHandle();
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "f", "0123456789");
  std::vector<Row> rows = {
      {"text outside the number form",
       [&] {
         SetText("-5");
         VeskSeek(handle);
       },
       kHostErrno, kHost},
      // The echo of the position in force asks the system, which refuses
      // the handle: the refusal of the text is still the library's own.
      {"text outside the number form, on a handle that is not open",
       [&] {
         SetText("-5");
         VeskSeek(closed);
       },
       kHostErrno, kHost},
      {"a handle without a slot to VeskGetPos", [] { VeskGetPos(0x12345678u); }, kHostErrno, kHost},
      {"no number buffer",
       [&] {
         DllInit(nullptr);
         VeskGetPos(handle);
         VeskSeek(handle);
         DllInit(number_);
       },
       kHostErrno, kHost},
  };
  for (const VeskHandle pseudo :
       {0xFFFFFFFAu, 0xFFFFFFFBu, 0xFFFFFFFCu, 0xFFFFFFFDu, 0xFFFFFFFEu, VESK_INVALID_HANDLE}) {
    rows.push_back(
        {"VeskClose of a pseudo handle", [pseudo] { VeskClose(pseudo); }, kHostErrno, kHost});
  }
  CheckRows(rows);
  VeskClose(handle);
  vesk_test::WriteFileBytes(PathOf("g"), "g");
  VeskHandle opened[VESK_FILE_TABLE_SLOTS];
  for (VeskHandle& one : opened) {
    one = VeskOpenR(PathOf("g").c_str());
  }
  CheckRows({{"a full table", [&] { VeskOpenR(PathOf("g").c_str()); }, kHostErrno, kHost}});
  for (const VeskHandle one : opened) {
    VeskClose(one);
  }
}

TEST_F(ReasonsTest, OpensTheSystemRefusesLeaveItsReason) {
  const VeskHandle held = VeskOpenW(PathOf("held").c_str());
  const std::string read_only = PathOf("read-only");
  vesk_test::WriteFileBytes(read_only, "kept");
#if defined(_WIN32)
  SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_READONLY);
#else
  chmod(read_only.c_str(), 0444);
#endif
  const std::string folder = PathOf("folder");
  std::filesystem::create_directory(folder);
  const std::string not_utf8 = "\x1B%G" + PathOf("") + "\xC0\xAF";
  CheckRows({
      {"a missing file", [&] { VeskOpenR(PathOf("missing").c_str()); }, ENOENT,
       ERROR_FILE_NOT_FOUND},
      {"a missing folder", [&] { VeskOpenW(PathOf("missing/f").c_str()); }, ENOENT,
       ERROR_PATH_NOT_FOUND},
      {"a sharing conflict", [&] { VeskOpenR(PathOf("held").c_str()); }, EBUSY,
       ERROR_SHARING_VIOLATION},
      {"a folder, for reading", [&] { VeskOpenR(folder.c_str()); }, EISDIR, ERROR_ACCESS_DENIED},
      {"a folder, for writing", [&] { VeskOpenRW(folder.c_str()); }, EISDIR, ERROR_ACCESS_DENIED},
      {"a name longer than the system takes",
       [&] { VeskOpenRW(PathOf(std::string(40000, 'n')).c_str()); }, ENAMETOOLONG,
       ERROR_FILENAME_EXCED_RANGE},
      {"a marked name that is no strict UTF-8", [&] { VeskOpenW(not_utf8.c_str()); }, EILSEQ,
       ERROR_NO_UNICODE_TRANSLATION},
  });
  // Wine run as root opens a read-only file for writing, as root may open
  // any file on Linux: there the row cannot be seen.
#if defined(_WIN32)
  const HANDLE probe = CreateFileA(read_only.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool refused = probe == INVALID_HANDLE_VALUE;
  CloseHandle(probe);
#else
  const bool refused = true;
#endif
  if (refused) {
    CheckRows({{"a read-only file, for writing: VeskOpenW", [&] { VeskOpenW(read_only.c_str()); },
                EACCES, ERROR_ACCESS_DENIED},
               {"a read-only file, for writing: VeskOpenRW", [&] { VeskOpenRW(read_only.c_str()); },
                EACCES, ERROR_ACCESS_DENIED}});
  }
  VeskClose(held);
#if defined(_WIN32)
  SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

TEST_F(ReasonsTest, TransfersAndQueriesTheSystemRefusesLeaveItsReason) {
  const VeskHandle writer = VeskOpenW(PathOf("w").c_str());
  const VeskHandle reader = MakeAndOpen(&VeskOpenR, "r", "read only");
  vesk_test::GuardedMemory memory(vesk_test::GuardPage::kReadOnly);
  vesk_test::GuardedMemory unreadable(vesk_test::GuardPage::kNoAccess);
  const VeskHandle full_disk = VeskOpenRW("/dev/full");
  // Last: on Windows a value just closed names the next handle opened.
  const VeskHandle closed = ClosedHandle();
  std::vector<Row> rows = {
      {"a handle that is not open: VeskRead", [&] { VeskRead(closed, buffer_, 0, 4); }, EBADF,
       ERROR_INVALID_HANDLE},
      {"a handle that is not open: VeskWrite", [&] { VeskWrite(closed, "ab", 0, 2); }, EBADF,
       ERROR_INVALID_HANDLE},
      {"a handle that is not open: VeskGetSiz", [&] { VeskGetSiz(closed); }, EBADF,
       ERROR_INVALID_HANDLE},
      {"a handle that is not open: VeskSeek",
       [&] {
         SetText("3");
         VeskSeek(closed);
       },
       EBADF, ERROR_INVALID_HANDLE},
      {"a handle that is not open: VeskSetEOF", [&] { VeskSetEOF(closed); }, EBADF,
       ERROR_INVALID_HANDLE},
      {"a handle that is not open: VeskClose", [&] { VeskClose(closed); }, EBADF,
       ERROR_INVALID_HANDLE},
      // The value below the pseudo handles is asked of the system.
      {"the value just below the pseudo handles: VeskClose", [] { VeskClose(0xFFFFFFF9u); }, EBADF,
       ERROR_INVALID_HANDLE},
      {"no read access", [&] { VeskRead(writer, buffer_, 0, 4); }, EBADF, ERROR_ACCESS_DENIED},
      // The access is the open's, whatever the count.
      {"no read access, a count of 0", [&] { VeskRead(writer, buffer_, 0, 0); }, EBADF,
       ERROR_ACCESS_DENIED},
      {"no write access, a count of 0", [&] { VeskWrite(reader, "", 0, 0); }, EBADF,
       ERROR_ACCESS_DENIED},
      {"no write access: VeskWrite", [&] { VeskWrite(reader, "ab", 0, 2); }, EBADF,
       ERROR_ACCESS_DENIED},
      {"no write access: VeskSetEOF", [&] { VeskSetEOF(reader); }, EINVAL, ERROR_ACCESS_DENIED,
       ERROR_INVALID_PARAMETER},
      {"memory the system will not use: VeskRead",
       [&] { VeskRead(reader, memory.GuardStart(), 0, 4); }, EFAULT, ERROR_NOACCESS},
      {"memory the system will not use: VeskWrite",
       [&] { VeskWrite(writer, unreadable.GuardStart(), 0, 4); }, EFAULT, ERROR_NOACCESS,
       ERROR_INVALID_USER_BUFFER},
  };
  if (full_disk != VESK_INVALID_HANDLE) {
    rows.push_back(
        {"a full disk", [&] { VeskWrite(full_disk, "ab", 0, 2); }, ENOSPC, ERROR_DISK_FULL});
  }
  CheckRows(rows);
  for (const VeskHandle handle : {writer, reader, full_disk}) {
    VeskClose(handle);
  }
}

#if defined(_WIN32)
// A pipe whose reader is gone: the host's own pipe handle, which Windows
// serves like one of the library's.
TEST_F(ReasonsTest, AWriteToAPipeWhoseReaderLeftLeavesItsReason) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  CloseHandle(read_end);
  const auto handle = static_cast<VeskHandle>(reinterpret_cast<std::uintptr_t>(write_end));
  CheckRows(
      {{"a pipe whose reader left", [&] { VeskWrite(handle, "ab", 0, 2); }, EPIPE, ERROR_NO_DATA}});
  CloseHandle(write_end);
}

// The opens leave what CreateFileA leaves for an open like theirs on a file
// in the same state: on success it sets a code of its own.
TEST_F(ReasonsTest, OpensLeaveWhatCreateFileLeaves) {
  const std::string existing = PathOf("existing");
  vesk_test::WriteFileBytes(existing, "x");
  const struct {
    const char* name;
    VeskHandle(VESK_CALL* open)(const char*);
    std::string path;
    DWORD access;
    DWORD sharing;
    DWORD creation;
  } opens[] = {
      {"VeskOpenR", &VeskOpenR, existing, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING},
      {"VeskOpenW of an existing file", &VeskOpenW, existing, GENERIC_WRITE, 0, CREATE_ALWAYS},
      {"VeskOpenRW of an existing file", &VeskOpenRW, existing, GENERIC_READ | GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS},
      {"VeskOpenW of a missing file", &VeskOpenW, PathOf("new-w"), GENERIC_WRITE, 0, CREATE_ALWAYS},
      {"VeskOpenRW of a missing file", &VeskOpenRW, PathOf("new-rw"), GENERIC_READ | GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS},
  };
  for (const auto& open : opens) {
    const bool was_there = vesk_test::FileExists(open.path);
    SetLastError(kHostsReason);
    HANDLE file = CreateFileA(open.path.c_str(), open.access, open.sharing, nullptr, open.creation,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD expected = GetLastError();
    CloseHandle(file);
    if (!was_there) {
      DeleteFileA(open.path.c_str());
    }
    VeskHandle handle = 0;
    EXPECT_EQ(ReasonAfter([&] { handle = open.open(open.path.c_str()); }), expected) << open.name;
    VeskClose(handle);
  }
}
#else
// The Linux rows that need a process of their own: a write past the file
// size limit, and opens past the process's limit of open descriptors.
TEST_F(ReasonsTest, LimitsOfTheProcessLeaveTheirReasons) {
  const VeskHandle handle = VeskOpenW(PathOf("limited").c_str());
  const vesk_test::ChildEnd end = vesk_test::RunInChild([&] {
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 10;
    setrlimit(RLIMIT_FSIZE, &limit);
    if (ReasonAfter([&] { VeskWrite(handle, "0123456789ab", 0, 12); }) != EFBIG) {
      return 1;
    }
    SetText("20");
    VeskSeek(handle);
    if (ReasonAfter([&] { VeskSetEOF(handle); }) != EFBIG) {
      return 3;
    }
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 3;
    setrlimit(RLIMIT_NOFILE, &limit);
    if (ReasonAfter([&] { VeskOpenRW(PathOf("more").c_str()); }) != EMFILE) {
      return 2;
    }
    // With the standard streams closed the open gets descriptor 0, which
    // the library moves above 2: past the limit, which is the same cause.
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    return ReasonAfter([&] { VeskOpenRW(PathOf("more").c_str()); }) == EMFILE ? 0 : 4;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << vesk_test::Describe(end);
  VeskClose(handle);
}

void IgnoreTick(int) {}

// A signal of the host's (no SA_RESTART) ends a read that waits on a pipe;
// a write to one whose reader left is refused, SIGPIPE held back.
TEST_F(ReasonsTest, PipesLeaveTheirReasons) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string reader_name = "/proc/self/fd/" + std::to_string(ends[0]);
  const VeskHandle reader = VeskOpenR(reader_name.c_str());
  const std::string writer_name = "/proc/self/fd/" + std::to_string(ends[1]);
  const VeskHandle writer = VeskOpenW(writer_name.c_str());
  ASSERT_NE(reader, VESK_INVALID_HANDLE);
  ASSERT_NE(writer, VESK_INVALID_HANDLE);
  struct sigaction action = {};
  struct sigaction previous = {};
  action.sa_handler = &IgnoreTick;
  sigaction(SIGALRM, &action, &previous);
  const itimerval soon = {{0, 0}, {0, 50000}};
  setitimer(ITIMER_REAL, &soon, nullptr);
  CheckRows(
      {{"a signal ends a wait on a pipe", [&] { VeskRead(reader, buffer_, 0, 4); }, EINTR, 0}});
  sigaction(SIGALRM, &previous, nullptr);
  close(ends[0]);
  VeskClose(reader);
  CheckRows(
      {{"a pipe whose reader left", [&] { VeskWrite(writer, "ab", 0, 2); }, EPIPE, ERROR_NO_DATA}});
  close(ends[1]);
  VeskClose(writer);
}
#endif

}  // namespace
