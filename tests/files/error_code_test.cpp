// The thread's error code on Windows: a host may still need the code it had
// before a call of ours, so a call whose system call succeeded leaves it as
// the host had it, and one whose system call failed leaves the system's.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/library_test.h"
#include "support/message_box_recorder.h"
#include "vesk.h"

namespace {

using vesk_test::LibraryTest;

// Bit 29 marks a code of an application's own: no system call sets it.
constexpr DWORD kHostsCode = 0x20005EED;

class ErrorCodeTest : public LibraryTest {
 protected:
  DWORD CodeAfter(const std::function<void()>& call) {
    SetLastError(kHostsCode);
    call();
    return GetLastError();
  }
  // What CreateFileA itself leaves after an open like the export's on a file
  // in the same state: on success it may set a code of its own.
  DWORD CodeCreateFileLeaves(const std::string& path, DWORD access, DWORD sharing, DWORD creation) {
    SetLastError(kHostsCode);
    HANDLE file = CreateFileA(path.c_str(), access, sharing, nullptr, creation,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD code = GetLastError();
    CloseHandle(file);
    return code;
  }
};

TEST_F(ErrorCodeTest, CallsThatSucceedLeaveTheHostsCode) {
  vesk_test::AnswerMessageBoxesWith(IDOK);
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "f", "0123456789");
  char buffer[16];
  const struct {
    const char* name;
    std::function<void()> call;
  } calls[] = {
      {"DllInit", [&] { DllInit(number_); }},
      {"Dll_Info", [] { Dll_Info(); }},
      {"VeskRead", [&] { VeskRead(handle, buffer, 0, 4); }},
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
      {"VeskClose of the failure value", [] { VeskClose(VESK_INVALID_HANDLE); }},
  };
  for (const auto& call : calls) {
    EXPECT_EQ(CodeAfter(call.call), kHostsCode) << call.name;
  }
}

TEST_F(ErrorCodeTest, OpensLeaveWhatCreateFileLeaves) {
  const std::string existing = PathOf("existing");
  vesk_test::WriteFileBytes(existing, "x");
  const std::string missing_for_w = PathOf("new-w");
  const std::string missing_for_rw = PathOf("new-rw");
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
      {"VeskOpenW of a missing file", &VeskOpenW, missing_for_w, GENERIC_WRITE, 0, CREATE_ALWAYS},
      {"VeskOpenRW of a missing file", &VeskOpenRW, missing_for_rw, GENERIC_READ | GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS},
  };
  for (const auto& open : opens) {
    const bool was_there = vesk_test::FileExists(open.path);
    const DWORD expected =
        CodeCreateFileLeaves(open.path, open.access, open.sharing, open.creation);
    if (!was_there) {
      DeleteFileA(open.path.c_str());
    }
    VeskHandle handle = 0;
    EXPECT_EQ(CodeAfter([&] { handle = open.open(open.path.c_str()); }), expected) << open.name;
    VeskClose(handle);
  }
}

TEST_F(ErrorCodeTest, CallsThatFailLeaveTheSystemsCode) {
  const VeskHandle handle = MakeAndOpen(&VeskOpenRW, "f", "0123456789");
  VeskClose(handle);  // now no handle at all
  char buffer[16];
  const struct {
    const char* name;
    std::function<void()> call;
  } calls[] = {
      {"VeskOpenR", [&] { VeskOpenR(PathOf("missing").c_str()); }},
      {"VeskRead", [&] { VeskRead(handle, buffer, 0, 4); }},
      {"VeskWrite", [&] { VeskWrite(handle, "ab", 0, 2); }},
      {"VeskGetSiz", [&] { VeskGetSiz(handle); }},
      {"VeskSeek",
       [&] {
         SetText("3");
         VeskSeek(handle);
       }},
      {"VeskSetEOF", [&] { VeskSetEOF(handle); }},
      {"VeskClose", [&] { VeskClose(handle); }},
  };
  for (const auto& call : calls) {
    const DWORD code = CodeAfter(call.call);
    EXPECT_NE(code, kHostsCode) << call.name;
    EXPECT_NE(code, static_cast<DWORD>(NO_ERROR)) << call.name;
  }
}

}  // namespace
