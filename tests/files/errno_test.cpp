// errno on Linux, kept as Windows keeps a thread's error code: a host may
// still need the value a failed call of its own left, so a call of ours
// that succeeds leaves it as the host had it, and one that fails leaves the
// reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include "support/library_test.h"
#include "support/message_box_recorder.h"
#include "vesk.h"

namespace {

using vesk_test::LibraryTest;

// No call of the system sets it.
constexpr int kHostsErrno = 9999;

// The call's own preparation, such as PathOf or SetText, also runs between the two accesses to
// errno, so it must leave errno alone as well. The value is returned before an assertion can
// disturb it.
int ErrnoAfter(const std::function<void()>& call) {
  errno = kHostsErrno;
  call();
  return errno;
}

struct Call {
  const char* name;
  std::function<void()> call;
};

// The rows share one handle and run in table order. It is 0 until the row that opens the existing
// file with VeskOpenRW fills it, the rows after that use it, and VeskClose ends it. Moving a row
// across either point would turn its success into a failure.
TEST_F(LibraryTest, CallsThatSucceedLeaveTheHostsErrno) {
  vesk_test::AnswerMessageBoxesWith(1);
  vesk_test::WriteFileBytes(PathOf("existing"), "0123456789");
  const std::string existing = PathOf("existing");
  VeskHandle handle = 0;
  char buffer[16];
  // The lambdas capture by reference because the table is built before any of them runs. The path
  // new-w appears twice on purpose: the first open creates the file and the later one finds it.
  // The seek to 3 decides where VeskSetEOF then cuts the ten-byte file.
  const Call calls[] = {
      {"DllInit", [&] { DllInit(number_); }},
      {"Dll_Info", [] { Dll_Info(); }},
      {"VeskOpenR", [&] { VeskClose(VeskOpenR(existing.c_str())); }},
      {"VeskOpenW of a missing file", [&] { VeskClose(VeskOpenW(PathOf("new-w").c_str())); }},
      {"VeskOpenRW of a missing file", [&] { VeskClose(VeskOpenRW(PathOf("new-rw").c_str())); }},
      {"VeskOpenW of an existing file", [&] { VeskClose(VeskOpenW(PathOf("new-w").c_str())); }},
      {"VeskOpenRW of an existing file", [&] { handle = VeskOpenRW(existing.c_str()); }},
      {"VeskRead", [&] { VeskRead(handle, buffer, 0, 4); }},
      {"VeskRead at the end", [&] { VeskRead(handle, buffer, 0, 0); }},
      {"VeskWrite", [&] { VeskWrite(handle, "ab", 0, 2); }},
      {"VeskGetSiz", [&] { VeskGetSiz(handle); }},
      {"VeskGetPos", [&] { VeskGetPos(handle); }},
      {"VeskSeek",
       [&] {
         SetText("3");
         VeskSeek(handle);
       }},
      {"VeskSetEOF", [&] { VeskSetEOF(handle); }},
      {"VeskClose", [&] { VeskClose(handle); }},
      // Windows' pseudo handles are refused without asking the system.
      {"VeskClose of -6", [] { VeskClose(0xFFFFFFFAu); }},
      {"VeskClose of -5", [] { VeskClose(0xFFFFFFFBu); }},
      {"VeskClose of -4", [] { VeskClose(0xFFFFFFFCu); }},
      {"VeskClose of -3", [] { VeskClose(0xFFFFFFFDu); }},
      {"VeskClose of -2", [] { VeskClose(0xFFFFFFFEu); }},
      {"VeskClose of -1, the failure value", [] { VeskClose(VESK_INVALID_HANDLE); }},
  };
  for (const Call& call : calls) {
    EXPECT_EQ(ErrnoAfter(call.call), kHostsErrno) << call.name;
  }
}

// The reason is the exact errno value expected, so a call that fails for another cause does not
// pass.
struct FailingCall {
  const char* name;
  std::function<void()> call;
  int reason;
};

TEST_F(LibraryTest, CallsThatFailLeaveTheReason) {
  // Only the number of the closed handle is kept. Another file is opened right after it, so the
  // EBADF rows also need that number not to name the new file.
  const VeskHandle closed = MakeAndOpen(&VeskOpenRW, "f", "0123456789");
  VeskClose(closed);
  // This handle must stay open until the loop is done: the EBUSY row depends on the file being
  // held by an open that shares nothing.
  const VeskHandle held = VeskOpenW(PathOf("held").c_str());
  vesk_test::WriteFileBytes(PathOf("read-only"), "kept");
  // The bytes are written first, since the mode set here takes away the write permission that the
  // EACCES row needs to be missing.
  chmod(PathOf("read-only").c_str(), 0444);
  char buffer[16];
  // VeskSeek returns the handle it was given even when it fails, so errno is what reveals the
  // failure in its row. The 5000-character name exceeds Linux's limits for a single name and for a
  // whole path.
  const FailingCall calls[] = {
      {"VeskOpenR of a missing file", [&] { VeskOpenR(PathOf("missing").c_str()); }, ENOENT},
      {"VeskOpenR of a held file", [&] { VeskOpenR(PathOf("held").c_str()); }, EBUSY},
      {"VeskOpenR of a folder", [&] { VeskOpenR(scratch_.PathOf("").c_str()); }, EISDIR},
      {"VeskOpenRW of a folder", [&] { VeskOpenRW(scratch_.PathOf("").c_str()); }, EISDIR},
      {"VeskOpenW of a read-only file", [&] { VeskOpenW(PathOf("read-only").c_str()); }, EACCES},
      {"VeskOpenRW of a name past the system's limit",
       [&] { VeskOpenRW(PathOf(std::string(5000, 'n')).c_str()); }, ENAMETOOLONG},
      {"VeskRead", [&] { VeskRead(closed, buffer, 0, 4); }, EBADF},
      {"VeskWrite", [&] { VeskWrite(closed, "ab", 0, 2); }, EBADF},
      {"VeskGetSiz", [&] { VeskGetSiz(closed); }, EBADF},
      {"VeskSeek",
       [&] {
         SetText("3");
         VeskSeek(closed);
       },
       EBADF},
      {"VeskSetEOF", [&] { VeskSetEOF(closed); }, EBADF},
      {"VeskClose", [&] { VeskClose(closed); }, EBADF},
  };
  for (const FailingCall& call : calls) {
    // Copied before the assertion, whose own work could change errno.
    const int reason = ErrnoAfter(call.call);
    EXPECT_EQ(reason, call.reason) << call.name;
  }
  VeskClose(held);
}

}  // namespace
