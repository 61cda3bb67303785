// Names of MAX_PATH (260) characters or more through the opens, on
// Windows: CreateFileA refuses them, the library opens them by their full
// path in the \\?\ form. The folders lie in a chain made from the Linux side
// before the suite (make_long_name_tree.py); the files are made and read
// here through the Unicode calls of the system, never the library's.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/library_state.h"
#include "vesk.h"

namespace {

using OpenFunction = VeskHandle(VESK_CALL*)(const char*);

// As make_long_name_tree.py names the chain.
constexpr std::size_t kComponent = 50;
constexpr int kLevels = 90;

std::string Component(int level) {
  char start[8];
  std::snprintf(start, sizeof start, "c%02d-", level);
  std::string name = start;
  name.resize(kComponent, 'x');
  return name;
}

// The chain's root as Windows names it.
std::string Root() {
  const char* root = std::getenv("VESK_LONG_NAME_ROOT");
  return root != nullptr ? root : "";
}

// The chain's folders below the root, as many as leave room for the rest.
std::string Folders(std::size_t room) {
  std::string folders;
  for (int level = 0; level < kLevels && folders.size() + 1 + kComponent <= room; ++level) {
    folders += "\\" + Component(level);
  }
  return folders;
}

// An absolute name of exactly length characters: the root, folders of the
// chain, and a file name of at least 8 characters that says its length.
std::string NameOfLength(std::size_t length, const std::string& ending = "") {
  const std::string folders = Root() + Folders(length - Root().size() - 9);
  std::string file = "f" + std::to_string(length) + "-";
  file.resize(length - folders.size() - 1 - ending.size(), 'y');
  return folders + "\\" + file + ending;
}

// The same name from the root on, without it and its backslash.
std::string BelowRoot(const std::string& name) {
  return name.substr(Root().size() + 1);
}

std::wstring Widened(const std::string& text, UINT code_page = CP_ACP) {
  std::wstring wide(text.size() + 1, L'\0');
  const int units = MultiByteToWideChar(code_page, 0, text.c_str(), -1, wide.data(),
                                        static_cast<int>(wide.size()));
  wide.resize(units > 0 ? static_cast<std::size_t>(units - 1) : 0);
  return wide;
}

std::string Narrowed(const std::wstring& wide, UINT code_page) {
  std::string text(4 * wide.size() + 1, '\0');
  BOOL lossy = FALSE;
  const int bytes = WideCharToMultiByte(code_page, 0, wide.c_str(), -1, text.data(),
                                        static_cast<int>(text.size()), nullptr, &lossy);
  text.resize(bytes > 0 && !lossy ? static_cast<std::size_t>(bytes - 1) : 0);
  return text;
}

// The system's own calls, by the \\?\ form of an absolute wide name.
HANDLE OpenWide(const std::wstring& name, DWORD access, DWORD creation) {
  return CreateFileW((L"\\\\?\\" + name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void MakeFile(const std::wstring& name, const std::string& contents) {
  const HANDLE file = OpenWide(name, GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot make a file of " << name.size() << " units";
  DWORD written = 0;
  WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  CloseHandle(file);
}

bool Exists(const std::wstring& name) {
  return GetFileAttributesW((L"\\\\?\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Contents(const std::wstring& name) {
  const HANDLE file = OpenWide(name, GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) {
    return "(no file)";
  }
  char bytes[256];
  DWORD read = 0;
  ReadFile(file, bytes, sizeof bytes, &read, nullptr);
  CloseHandle(file);
  return std::string(bytes, read);
}

struct LongNameCase {
  std::string what;
  // The name the host passes, and the file (absolute, wide) it must reach;
  // an empty file when no file is reached.
  std::function<std::string()> name;
  std::function<std::wstring()> file;
  OpenFunction open;
  bool file_there;  // the file exists before the open
  DWORD error;      // what GetLastError gives after the open: 0 for any
  bool opens;
};

void PrintTo(const LongNameCase& long_name_case, std::ostream* out) {
  *out << long_name_case.what;
}

class LongNameTest : public ::testing::TestWithParam<LongNameCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Root().empty()) << "VESK_LONG_NAME_ROOT names no folder";
    vesk_test::ResetLibraryState();
    GetCurrentDirectoryA(sizeof previous_directory_, previous_directory_);
    ASSERT_NE(SetCurrentDirectoryA(Root().c_str()), 0);
  }
  void TearDown() override {
    SetCurrentDirectoryA(previous_directory_);
    SetFileApisToANSI();
    vesk_test::ResetLibraryState();
  }
  char previous_directory_[MAX_PATH] = {};
};

TEST_P(LongNameTest, OpensWhatTheNameNamesOrLeavesTheSystemsReason) {
  const LongNameCase& c = GetParam();
  const std::wstring file = c.file();
  const std::string contents = "contents of " + c.what;
  if (c.file_there) {
    MakeFile(file, contents);
  }
  const std::string name = c.name();
  SetLastError(0x20005EED);
  const VeskHandle handle = c.open(name.c_str());
  const DWORD error = GetLastError();
  if (!c.opens) {
    EXPECT_EQ(handle, VESK_INVALID_HANDLE) << name.size() << " characters";
    EXPECT_EQ(error, c.error);
    return;
  }
  ASSERT_NE(handle, VESK_INVALID_HANDLE) << name.size() << " characters, error " << error;
  ASSERT_NE(handle, 0u);
  if (c.error != 0) {
    EXPECT_EQ(error, c.error);
  }
  if (c.open == &VeskOpenR) {
    char bytes[256];
    EXPECT_EQ(VeskRead(handle, bytes, 0, sizeof bytes - 1), contents.size());
    EXPECT_EQ(std::string(bytes), contents);
  } else {
    const std::string written = "written through " + c.what;
    EXPECT_EQ(VeskWrite(handle, written.data(), 0, static_cast<uint32_t>(written.size())),
              written.size());
    VeskClose(handle);
    if (!file.empty()) {
      EXPECT_EQ(Contents(file), written);
    }
    return;
  }
  VeskClose(handle);
}

std::wstring WideName(const std::string& name) {
  return Widened(name);
}

std::vector<LongNameCase> Cases() {
  std::vector<LongNameCase> cases;
  const auto absolute = [](std::size_t length) {
    return [length] { return NameOfLength(length); };
  };
  const auto file_of = [](std::size_t length) {
    return [length] { return WideName(NameOfLength(length)); };
  };
  // Absolute names around MAX_PATH and far past it.
  for (const std::size_t length : {259, 260, 261, 300, 1000, 4000}) {
    cases.push_back({"an absolute name of " + std::to_string(length) + " characters",
                     absolute(length), file_of(length), &VeskOpenR, true, 0, true});
  }
  cases.push_back({"relative to the current folder", [] { return BelowRoot(NameOfLength(1000)); },
                   file_of(1000), &VeskOpenR, true, 0, true});
  cases.push_back({"relative to the current folder of its drive",
                   [] { return Root().substr(0, 2) + BelowRoot(NameOfLength(1000)); },
                   file_of(1000), &VeskOpenR, true, 0, true});
  for (const char* prefix : {"\\\\?\\", "\\??\\"}) {
    cases.push_back({prefix[1] == '\\' ? "in the \\\\?\\ form, long" : "in the \\??\\ form, long",
                     [prefix] { return prefix + NameOfLength(1000); }, file_of(1000), &VeskOpenR,
                     true, 0, true});
    cases.push_back({prefix[1] == '\\' ? "in the \\\\?\\ form, short" : "in the \\??\\ form, short",
                     [prefix] { return prefix + NameOfLength(200); }, file_of(200), &VeskOpenR,
                     true, 0, true});
  }
  cases.push_back({"with / as the separator",
                   [] {
                     std::string name = NameOfLength(1000);
                     for (std::size_t k = 3; k < name.size(); ++k) {
                       name[k] = name[k] == '\\' ? '/' : name[k];
                     }
                     return name;
                   },
                   file_of(1000), &VeskOpenR, true, 0, true});
  cases.push_back({"with .\\ and ..\\ inside",
                   [] {
                     const std::string name = NameOfLength(1000);
                     const std::size_t inside = Root().size() + 1 + 3 * (kComponent + 1);
                     return name.substr(0, inside) + ".\\" + Component(7) + "\\..\\" +
                            name.substr(inside);
                   },
                   file_of(1000), &VeskOpenR, true, 0, true});
  cases.push_back({"with a trailing dot", [] { return NameOfLength(1000) + "."; }, file_of(1000),
                   &VeskOpenR, true, 0, true});
  cases.push_back({"with a trailing blank", [] { return NameOfLength(1000) + " "; }, file_of(1000),
                   &VeskOpenR, true, 0, true});
  cases.push_back({"a UNC name", [] { return "\\\\srv\\share\\" + BelowRoot(NameOfLength(1000)); },
                   file_of(1000), &VeskOpenR, true, 0, true});
  cases.push_back({"an existing file for reading and writing", absolute(700), file_of(700),
                   &VeskOpenRW, true, ERROR_ALREADY_EXISTS, true});
  cases.push_back(
      {"a new file made by VeskOpenW", absolute(800), file_of(800), &VeskOpenW, false, 0, true});
  cases.push_back(
      {"a new file made by VeskOpenRW", absolute(900), file_of(900), &VeskOpenRW, false, 0, true});
  cases.push_back({"a new file made with a trailing dot, which the name drops",
                   [] { return NameOfLength(600) + "."; }, file_of(600), &VeskOpenW, false, 0,
                   true});
  // Refusals leave CreateFileW's reason, not the 206 CreateFileA gives a
  // name too long.
  cases.push_back({"a missing file", absolute(1100), [] { return std::wstring(); }, &VeskOpenR,
                   false, ERROR_FILE_NOT_FOUND, false});
  cases.push_back({"a file in a missing folder",
                   [] { return Root() + Folders(600) + "\\missing-folder\\file"; },
                   [] { return std::wstring(); }, &VeskOpenR, false, ERROR_PATH_NOT_FOUND, false});
  cases.push_back({"a folder", [] { return Root() + Folders(600); }, [] { return std::wstring(); },
                   &VeskOpenR, false, ERROR_ACCESS_DENIED, false});
  cases.push_back({"a name with a character Windows refuses",
                   [] { return NameOfLength(1000, "<"); }, [] { return std::wstring(); },
                   &VeskOpenW, false, ERROR_INVALID_NAME, false});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, LongNameTest, ::testing::ValuesIn(Cases()));

// The device NUL at the end of a long path is the device, as for a short
// one: nothing is made in the folder.
TEST_F(LongNameTest, TheDeviceNulAtTheEndOfALongPathIsTheDevice) {
  const std::string folder = Root() + Folders(600);
  const VeskHandle handle = VeskOpenW((folder + "\\NUL").c_str());
  ASSERT_NE(handle, VESK_INVALID_HANDLE) << "error " << GetLastError();
  EXPECT_EQ(VeskWrite(handle, "gone", 0, 4), 4u);
  VeskClose(handle);
  EXPECT_FALSE(Exists(Widened(folder + "\\NUL")));
}

// A long name outside ASCII, in the code page the file functions use:
// the ANSI one, and the OEM one after SetFileApisToOEM.
TEST_F(LongNameTest, ANameIsReadInTheCodePageOfTheFileFunctions) {
  const std::wstring file = Widened(NameOfLength(500, "-")) + L"\u00E4\u00F6\u00FC";
  MakeFile(file, "umlauts");
  for (const bool oem : {false, true}) {
    const UINT code_page = oem ? CP_OEMCP : CP_ACP;
    const std::string name = Narrowed(file, code_page);
    if (name.empty()) {
      GTEST_SKIP() << "code page " << GetOEMCP() << " or " << GetACP() << " has no umlauts";
    }
    if (oem) {
      SetFileApisToOEM();
    }
    const VeskHandle handle = VeskOpenR(name.c_str());
    ASSERT_NE(handle, VESK_INVALID_HANDLE) << (oem ? "OEM" : "ANSI") << " error " << GetLastError();
    char bytes[16];
    EXPECT_EQ(VeskRead(handle, bytes, 0, sizeof bytes - 1), 7u);
    VeskClose(handle);
    SetFileApisToANSI();
  }
}

}  // namespace
