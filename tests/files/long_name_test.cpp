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

#include "platform/win32/open_by_name.h"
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

// The one preparation of a wide name, for both roads, as the opens use it:
// null where the name goes to the system as it is, else the name
// CreateFileW is given.
class LongRoadNameTest : public LongNameTest {
 protected:
  // A relative name whose full path from the current folder is length
  // units long.
  static std::wstring RelativeWithFullPathOf(std::size_t length) {
    wchar_t folder[MAX_PATH] = {};
    const std::size_t room = length - GetCurrentDirectoryW(MAX_PATH, folder) - 1;
    std::wstring relative;
    while (relative.size() + 2 < room) {
      relative += L"r\\";
    }
    return relative + std::wstring(room - relative.size(), L'f');
  }
  // The prepared name, or "(as it is)".
  static std::wstring Prepared(const std::wstring& name) {
    const wchar_t* prepared =
        vesk::platform::LongRoadName(name.c_str(), static_cast<DWORD>(name.size()));
    return prepared != nullptr ? std::wstring(prepared) : L"(as it is)";
  }
};

TEST_F(LongRoadNameTest, ChoosesTheRoadByTheFullPath) {
  const std::wstring root = Widened(Root());
  const std::wstring long_name = Widened(NameOfLength(700));
  const std::wstring below_root = Widened(BelowRoot(NameOfLength(700)));
  std::wstring with_slashes = long_name;
  for (wchar_t& unit : with_slashes) {
    unit = unit == L'\\' ? L'/' : unit;
  }
  const struct {
    const char* what;
    std::wstring name;
    std::wstring prepared;
  } cases[] = {
      {"short and absolute", root + L"\\f", L"(as it is)"},
      {"absolute, of 259 units", Widened(NameOfLength(259)), L"(as it is)"},
      {"absolute, of 260 units", Widened(NameOfLength(260)),
       L"\\\\?\\" + Widened(NameOfLength(260))},
      {"short and relative in a short folder", L"f", L"(as it is)"},
      {"long and absolute", long_name, L"\\\\?\\" + long_name},
      {"long and relative", below_root, L"\\\\?\\" + long_name},
      {"long, with / as the separator", with_slashes, L"\\\\?\\" + long_name},
      {"long, already in the \\\\?\\ form", L"\\\\?\\" + long_name, L"\\\\?\\" + long_name},
      {"short, in the \\\\?\\ form", L"\\\\?\\" + root + L"\\f", L"(as it is)"},
      {"long, //?/ that the full path makes \\\\?\\", L"//?/" + with_slashes.substr(0),
       L"\\\\?\\" + long_name},
      {"long UNC", L"\\\\srv\\share\\" + below_root, L"\\\\?\\UNC\\srv\\share\\" + below_root},
      {"a full path past 32,767 units", std::wstring(33000, L'a'), L"(as it is)"},
      // No \\?\ form fits, so the name goes to CreateFileA as it came.
      {"a full path of 32,767 units", RelativeWithFullPathOf(32767), L"(as it is)"},
      {"a full path of 32,768 units", RelativeWithFullPathOf(32768), L"(as it is)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Prepared(c.name), c.prepared) << c.what;
  }
}

// A short relative name whose full path reaches MAX_PATH, which CreateFileA
// refuses on Windows (Wine takes it), goes by its full path; one whose full
// path is short stays on CreateFileA.
TEST_F(LongRoadNameTest, AShortRelativeNameInADeepFolderTakesTheLongRoad) {
  const std::string folder = Root() + Folders(250 - Root().size());
  ASSERT_NE(SetCurrentDirectoryA(folder.c_str()), 0) << folder.size() << " characters";
  // At the edge: a full path of MAX_PATH - 1 units stays, one of MAX_PATH
  // does not.
  for (const std::size_t length : {MAX_PATH - 1, MAX_PATH}) {
    const std::wstring at_the_edge(length - folder.size() - 1, L'e');
    EXPECT_EQ(Prepared(at_the_edge), length < MAX_PATH
                                         ? L"(as it is)"
                                         : L"\\\\?\\" + Widened(folder) + L"\\" + at_the_edge)
        << "a full path of " << length << " units";
  }
  std::string file = "deep-relative-";
  file.resize(MAX_PATH - folder.size() + 5, 'r');
  const std::wstring full = Widened(folder + "\\" + file);
  EXPECT_EQ(Prepared(Widened(file)), L"\\\\?\\" + full);
  // The drive without its root names the same folder, the drive's current
  // one: a relative name too.
  EXPECT_EQ(Prepared(Widened(folder.substr(0, 2) + file)), L"\\\\?\\" + full);
  EXPECT_EQ(Prepared(L"short"), L"(as it is)")
      << "a full path of " << (folder.size() + 6) << " characters";
  MakeFile(full, "deep and relative");
  const VeskHandle handle = VeskOpenRW(file.c_str());
  ASSERT_NE(handle, VESK_INVALID_HANDLE) << GetLastError();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  char bytes[32];
  EXPECT_EQ(std::string(bytes, VeskRead(handle, bytes, 0, sizeof bytes)), "deep and relative");
  VeskClose(handle);
}

// The longest name the system takes in the \\?\ form, 32,767 units, goes to
// CreateFileW and leaves its code; a name one unit longer, or any other too
// long to widen, is refused with 206 before the system is asked. A relative
// name whose full path passes 32,767 units goes to CreateFileA as it came
// and leaves its code.
TEST_F(LongNameTest, NamesAtAndPastTheLongestLeaveTheSystemsCodes) {
  std::string longest = "\\\\?\\" + Root() + "\\";
  while (longest.size() < 32767) {
    longest += longest.size() + 2 <= 32767 ? "a\\" : "a";
  }
  const auto code_of = [](BOOL wide, const std::string& name) {
    SetLastError(0x20005EED);
    const HANDLE file = wide ? CreateFileW(Widened(name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                             : CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD code = GetLastError();
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    return code;
  };
  // 32,760 units, and the current folder in front of them.
  std::string relative;
  while (relative.size() < 32758) {
    relative += "r\\";
  }
  relative += "f";
  // A full path whose \\?\ form is the longest, 32,767 units with the
  // prefix: CreateFileW's own answer; one unit more, CreateFileA's.
  std::string at_the_limit = Root() + "\\";
  while (at_the_limit.size() < 32763) {
    at_the_limit += at_the_limit.size() + 2 <= 32763 ? "b\\" : "b";
  }
  const std::string past_the_limit = at_the_limit + "b";
  const struct {
    const char* what;
    std::string name;
    DWORD code;
  } cases[] = {
      {"the longest in the \\\\?\\ form", longest, code_of(TRUE, longest)},
      {"a full path of 32,763 units", at_the_limit, code_of(TRUE, "\\\\?\\" + at_the_limit)},
      {"a full path of 32,764 units", past_the_limit, code_of(FALSE, past_the_limit)},
      {"one unit past it", longest + "a", ERROR_FILENAME_EXCED_RANGE},
      {"a plain name too long to widen", Root() + "\\" + std::string(40000, 'p'),
       ERROR_FILENAME_EXCED_RANGE},
      {"a relative name whose full path is too long", relative, code_of(FALSE, relative)},
  };
  for (const auto& c : cases) {
    SetLastError(0x20005EED);
    EXPECT_EQ(VeskOpenR(c.name.c_str()), VESK_INVALID_HANDLE) << c.what;
    EXPECT_EQ(GetLastError(), c.code) << c.what;
  }
}

// A file the long road creates has the attributes of one CreateFileA
// creates with FILE_ATTRIBUTE_NORMAL.
TEST_F(LongNameTest, AFileTheLongRoadCreatesHasNormalAttributes) {
  const std::string short_name = Root() + "\\short-new";
  const std::string long_name = NameOfLength(750);
  for (const std::string& name : {short_name, long_name}) {
    const VeskHandle handle = VeskOpenW(name.c_str());
    ASSERT_NE(handle, VESK_INVALID_HANDLE);
    VeskClose(handle);
  }
  const DWORD short_attributes = GetFileAttributesA(short_name.c_str());
  EXPECT_EQ(GetFileAttributesW((L"\\\\?\\" + Widened(long_name)).c_str()), short_attributes);
  EXPECT_EQ(short_attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE), 0u);
  DeleteFileA(short_name.c_str());
}

// Under a double-byte code page (932, Japanese, in a run of its own): a name
// long in bytes but short in units opens; one whose bytes hold a pair the
// code page has no character for is refused and never opens, creates or
// empties the name CreateFileA's own conversion would guess.
class CodePage932Test : public LongNameTest {
 protected:
  // The name CreateFileA's own conversion makes of bytes, a pair the code
  // page lacks among them.
  static std::wstring GuessedBy932(const std::string& name) {
    std::wstring guessed(name.size() + 1, L'\0');
    const int units = MultiByteToWideChar(932, 0, name.c_str(), -1, guessed.data(),
                                          static_cast<int>(guessed.size()));
    guessed.resize(static_cast<std::size_t>(units - 1));
    return guessed;
  }
  void SetUp() override {
    LongNameTest::SetUp();
    if (GetACP() != 932) {
      GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 932";
    }
  }
};

TEST_F(CodePage932Test, ANameLongInBytesOpens) {
  std::string file = "\\";
  for (int k = 0; k < 140; ++k) {
    file += "\x8A\xBF";  // a kanji
  }
  const std::string name = Root() + file + ".txt";
  ASSERT_GE(name.size(), static_cast<std::size_t>(MAX_PATH));
  const std::wstring wide = Widened(name, 932);
  ASSERT_LT(wide.size(), static_cast<std::size_t>(MAX_PATH));
  MakeFile(wide, "kanji");
  const VeskHandle handle = VeskOpenR(name.c_str());
  ASSERT_NE(handle, VESK_INVALID_HANDLE) << GetLastError();
  char bytes[16];
  EXPECT_EQ(std::string(bytes, VeskRead(handle, bytes, 0, sizeof bytes)), "kanji");
  VeskClose(handle);
}

// A short name goes to CreateFileA as it came, a pair the code page lacks
// or not, absolute or relative: it opens what CreateFileA opens.
TEST_F(CodePage932Test, AShortNameWithAPairTheCodePageLacksGoesToCreateFileA) {
  const std::string file = "short\x81\x20.txt";
  const std::string absolute = Root() + "\\" + file;
  const std::wstring guessed = GuessedBy932(absolute);
  MakeFile(guessed, "what CreateFileA opens");
  ASSERT_NE(SetCurrentDirectoryA(Root().c_str()), 0);
  for (const std::string& name : {absolute, file}) {
    const HANDLE direct = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(direct, INVALID_HANDLE_VALUE) << name;
    CloseHandle(direct);
    const VeskHandle handle = VeskOpenR(name.c_str());
    ASSERT_NE(handle, VESK_INVALID_HANDLE) << name << ": " << GetLastError();
    char bytes[32];
    EXPECT_EQ(std::string(bytes, VeskRead(handle, bytes, 0, sizeof bytes)),
              "what CreateFileA opens");
    VeskClose(handle);
  }
}

TEST_F(CodePage932Test, ANameWithAPairTheCodePageLacksIsRefused) {
  std::string name = Root() + "\\";
  for (int k = 0; k < 140; ++k) {
    name += "\x8A\xBF";
  }
  name += "\x81\x20.txt";  // a lead byte before a blank: no character of 932
  const std::wstring guessed = GuessedBy932(name);
  MakeFile(guessed, "a guessed name");
  for (const OpenFunction open : {&VeskOpenR, &VeskOpenRW, &VeskOpenW}) {
    SetLastError(0x20005EED);
    EXPECT_EQ(open(name.c_str()), VESK_INVALID_HANDLE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  }
  EXPECT_EQ(Contents(guessed), "a guessed name");
}

}  // namespace
