// What Windows itself shows of the library's handles and files: a handle
// the host closed behind the library's back, and the attributes of a file
// an open created.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/library_test.h"
#include "vesk.h"

namespace {

using vesk_test::LibraryTest;

// A handle of the library as the system takes it (sign-extended on x64).
HANDLE SystemHandle(VeskHandle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

// Every handle of the process is served, so the host may close one of the
// library's with CloseHandle. VeskClose still frees its slot, whatever the
// system answers: after as many such as the table has slots, an open still
// gets one.
TEST_F(LibraryTest, VeskCloseFreesTheSlotOfAHandleTheHostClosedItself) {
  for (int k = 0; k < VESK_FILE_TABLE_SLOTS; ++k) {
    const VeskHandle handle = VeskOpenRW(PathOf("f" + std::to_string(k)).c_str());
    ASSERT_NE(handle, 0u) << "open " << k << " found the table full";
    ASSERT_NE(handle, VESK_INVALID_HANDLE);
    ASSERT_NE(CloseHandle(SystemHandle(handle)), 0);
    VeskClose(handle);
  }
  const VeskHandle last = VeskOpenRW(PathOf("last").c_str());
  EXPECT_NE(last, 0u);
  EXPECT_NE(last, VESK_INVALID_HANDLE);
  VeskClose(last);
}

// A file the opens create has normal attributes: neither hidden, nor a
// system file, nor read-only.
TEST_F(LibraryTest, AFileAnOpenCreatesHasNormalAttributes) {
  for (const auto open : {&VeskOpenW, &VeskOpenRW}) {
    const std::string path = PathOf(open == &VeskOpenW ? "made-w" : "made-rw");
    const VeskHandle handle = open(path.c_str());
    ASSERT_NE(handle, VESK_INVALID_HANDLE) << path;
    VeskClose(handle);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_EQ(
        attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY), 0u)
        << path;
  }
}

// Names CreateFileA takes from the current folder: one that begins with a
// character past the letters, and one of a drive without its root, which
// names that drive's current folder. Each opens the file in the current
// folder, through the library as through CreateFileA.
TEST_F(LibraryTest, RelativeNamesOpenTheFileOfTheCurrentFolder) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.path());
  char folder[MAX_PATH] = {};
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, folder), 2u);
  const std::string drive(folder, 2);  // "Z:"
  for (const std::string& name :
       {std::string("~tilde"), std::string("{brace"), drive + "on-the-drive"}) {
    const VeskHandle handle = VeskOpenW(name.c_str());
    ASSERT_NE(handle, VESK_INVALID_HANDLE) << name;
    EXPECT_EQ(VeskWrite(handle, "here", 0, 4), 4u);
    VeskClose(handle);
    const std::string in_folder = name.substr(name[1] == ':' ? 2 : 0);
    EXPECT_EQ(vesk_test::ReadFileBytes(PathOf(in_folder)), "here") << name;
  }
  std::filesystem::current_path(previous);
}

}  // namespace
