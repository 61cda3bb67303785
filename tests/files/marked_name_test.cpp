// Names in the marked form: ESC % G, then the name in UTF-8. The files lie
// in a folder made from the Linux side before the suite, each holding its
// own name below the folder (marked_name_files.py), where a name is the
// bytes of its UTF-8; what the suite writes is looked for there afterwards.
// The folder is VESK_MARKED_NAME_ROOT, as the build's system names it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "support/library_state.h"
#include "support/scratch_directory.h"
#include "vesk.h"

namespace {

using OpenFunction = VeskHandle(VESK_CALL*)(const char*);

const std::string kMarker = "\x1B%G";

// The reason of a marked name that is no strict UTF-8.
#if defined(_WIN32)
constexpr unsigned long kNoStrictUtf8 = ERROR_NO_UNICODE_TRANSLATION;
#else
constexpr unsigned long kNoStrictUtf8 = EILSEQ;
#endif

// As marked_name_files.py names them, in UTF-8.
const std::string kChinese = "\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D.txt";
const std::string kCyrillic =
    "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0.txt";
const std::string kGreek = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.txt";
const std::string kEmoji = "\xF0\x9F\x98\x80.txt";
const std::string kPrecomposed = "\xC3\xA9.txt";
const std::string kCombining = "e\xCC\x81.txt";
const std::string kWindows1252Letters = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC.txt";

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int k = 0; k < times; ++k) {
    text += piece;
  }
  return text;
}

const std::string kLongInBytes = Repeated("\xE4\xB8\xAD", 50) + "/" + Repeated("\xE6\x96\x87", 50);
const std::string kDeepFolder = Repeated("\xE6\xB7\xB1", 40);
const std::string kDeep = [] {
  std::string deep = kDeepFolder;
  for (int level = 1; level < 7; ++level) {
    deep += "/" + kDeepFolder;
  }
  return deep;
}();
const std::string kDeepFile = kDeep + "/\xE6\x96\x87\xE4\xBB\xB6.txt";
const std::string kNewFile = "\xE6\x96\xB0\xE6\x96\x87\xE4\xBB\xB6.txt";
const std::string kDeepNewFile = kDeep + "/\xE6\x96\xB0.txt";

std::string Root() {
  const char* root = std::getenv("VESK_MARKED_NAME_ROOT");
  return root != nullptr ? root : "";
}

// A path below the root, with the system's separator.
std::string Below(const std::string& relative) {
  std::string path = Root() + "/" + relative;
#if defined(_WIN32)
  for (char& character : path) {
    character = character == '/' ? '\\' : character;
  }
#endif
  return path;
}

std::string Marked(const std::string& utf8) {
  return kMarker + utf8;
}

class MarkedNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Root().empty()) << "VESK_MARKED_NAME_ROOT names no folder";
    vesk_test::ResetLibraryState();
  }
  void TearDown() override { vesk_test::ResetLibraryState(); }

  // What a read of the whole file brings, or why the open was refused.
  static std::string Contents(const std::string& name) {
    const VeskHandle handle = VeskOpenR(name.c_str());
    if (handle == VESK_INVALID_HANDLE || handle == 0) {
      return "(refused: " + std::to_string(SystemsReason()) + ")";
    }
    char bytes[2048];
    const std::uint32_t read = VeskRead(handle, bytes, 0, sizeof bytes - 1);
    VeskClose(handle);
    return std::string(bytes, read);
  }
  // errno, or the thread's error code.
  static unsigned long SystemsReason() {
#if defined(_WIN32)
    return GetLastError();
#else
    return static_cast<unsigned long>(errno);
#endif
  }
  static void SetReason(unsigned long reason) {
#if defined(_WIN32)
    SetLastError(reason);
#else
    errno = static_cast<int>(reason);
#endif
  }
};

// Each file opens by its marked name and gives its own name back: the
// precomposed letter and the one with a combining mark are two files.
TEST_F(MarkedNameTest, OpensTheFileItsUtf8Names) {
  for (const std::string& file : {kChinese, kCyrillic, kGreek, kEmoji, kPrecomposed, kCombining,
                                  kWindows1252Letters, kLongInBytes, kDeepFile}) {
    EXPECT_EQ(Contents(Marked(Below(file))), file) << file;
  }
}

// Nothing that is not strict UTF-8 is guessed at: the open is refused
// before the system is asked, and nothing is created.
TEST_F(MarkedNameTest, RefusesWhatIsNoStrictUtf8AndCreatesNothing) {
  const struct {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"0xFF", "\xFF"},
      {"a lone continuation byte", "\x80"},
      {"an overlong /", "\xC0\xAF"},
      {"a surrogate", "\xED\xA0\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80"},
      {"a sequence cut off", "\xE4\xB8"},
  };
  for (const auto& c : cases) {
    for (const OpenFunction open : {&VeskOpenW, &VeskOpenRW, &VeskOpenR}) {
      SetReason(0x5EED);
      EXPECT_EQ(open(Marked(Below(std::string("refused-") + c.bytes)).c_str()), VESK_INVALID_HANDLE)
          << c.what;
      EXPECT_EQ(SystemsReason(), kNoStrictUtf8) << c.what;
    }
  }
  EXPECT_EQ(vesk_test::UsedSlots(), 0);
}

// A marked name longer than any the system takes is refused: on Windows
// past 32,767 UTF-16 units, before the system is asked (206); on Linux past
// PATH_MAX, by the system (ENAMETOOLONG).
TEST_F(MarkedNameTest, ANameLongerThanTheSystemTakesIsRefused) {
#if defined(_WIN32)
  constexpr unsigned long kTooLong = ERROR_FILENAME_EXCED_RANGE;
#else
  constexpr unsigned long kTooLong = ENAMETOOLONG;
#endif
  const std::string name = Marked(Below(Repeated("\xE6\xB7\xB1/", 17000)) + "f");
  SetReason(0x5EED);
  EXPECT_EQ(VeskOpenW(name.c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(SystemsReason(), kTooLong);
}

// The marker alone names nothing: refused as the system refuses an empty
// name.
TEST_F(MarkedNameTest, TheMarkerAloneIsRefusedAsAnEmptyName) {
  SetReason(0x5EED);
  EXPECT_EQ(VeskOpenR(""), VESK_INVALID_HANDLE);
  const unsigned long empty_name_reason = SystemsReason();
  for (const OpenFunction open : {&VeskOpenW, &VeskOpenRW, &VeskOpenR}) {
    SetReason(0x5EED);
    EXPECT_EQ(open(kMarker.c_str()), VESK_INVALID_HANDLE);
    EXPECT_EQ(SystemsReason(), empty_name_reason);
  }
}

// The three opens as for any name: VeskOpenW creates, or empties what is
// there; VeskOpenRW keeps the contents. The Linux side finds what was
// written under the bytes of the UTF-8 (marked_name_files.py check).
TEST_F(MarkedNameTest, EachOpenCreatesEmptiesOrKeepsAsForAnyName) {
  const struct {
    const char* what;
    OpenFunction open;
    std::string file;
    std::string kept;  // what a read finds first
    bool file_there;
  } cases[] = {
      {"VeskOpenW of a new file", &VeskOpenW, kNewFile, "", false},
      {"VeskOpenW of an existing file", &VeskOpenW, "emptied.txt", "", true},
      {"VeskOpenRW of an existing file", &VeskOpenRW, "kept.txt", "kept.txt", true},
      {"VeskOpenW of a new file past 260 units", &VeskOpenW, kDeepNewFile, "", false},
  };
  for (const auto& c : cases) {
    SetReason(0x5EED);
    const VeskHandle handle = c.open(Marked(Below(c.file)).c_str());
    ASSERT_NE(handle, VESK_INVALID_HANDLE) << c.what << ": " << SystemsReason();
#if defined(_WIN32)
    // As CreateFileW leaves it: 183 where the file was there.
    EXPECT_EQ(SystemsReason(), c.file_there ? ERROR_ALREADY_EXISTS : 0ul) << c.what;
#else
    EXPECT_EQ(SystemsReason(), 0x5EEDul) << c.what;
#endif
    if (c.open == &VeskOpenRW) {
      char bytes[64];
      EXPECT_EQ(std::string(bytes, VeskRead(handle, bytes, 0, 8)), c.kept) << c.what;
      char start[VESK_NUMBER_BUFFER_SIZE] = "0";
      DllInit(start);
      VeskSeek(handle);
    }
    const std::string text =
        std::string("written through ") + (c.open == &VeskOpenW ? "VeskOpenW" : "VeskOpenRW");
    EXPECT_EQ(VeskWrite(handle, text.data(), 0, static_cast<std::uint32_t>(text.size())),
              text.size());
    VeskClose(handle);
    EXPECT_EQ(Contents(Marked(Below(c.file))), text) << c.what;
  }
}

// Every name without the marker takes the road it always took: an escape
// later in the name, a name that begins with a wildcard, with "%G" or with
// ESC and other bytes are plain names (which Windows refuses as CreateFileA
// does, and Linux takes as bytes).
TEST_F(MarkedNameTest, NamesWithoutTheMarkerAreAsTheyAlwaysWere) {
  EXPECT_EQ(Contents(Below("%Gplain.txt")), "%Gplain.txt");
  for (const std::string& file :
       {std::string("a\x1B%Gb"), std::string("*x"), std::string("\x1B%X"), std::string("\x1B")}) {
    const std::string name = Below(file);
#if defined(_WIN32)
    SetLastError(0x5EED);
    const HANDLE direct = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD expected = GetLastError();
    ASSERT_EQ(direct, INVALID_HANDLE_VALUE) << "Windows took " << file;
    SetLastError(0x5EED);
    EXPECT_EQ(VeskOpenW(name.c_str()), VESK_INVALID_HANDLE);
    EXPECT_EQ(GetLastError(), expected);
#else
    const VeskHandle handle = VeskOpenW(name.c_str());
    ASSERT_NE(handle, VESK_INVALID_HANDLE) << file;
    VeskClose(handle);
    EXPECT_TRUE(std::filesystem::exists(name)) << file;
    std::filesystem::remove(name);
#endif
  }
}

// The strict check at every edge of the standard's table of well-formed
// sequences, a byte on each side: what is well formed names a file that the
// open creates, what is not is refused before the system is asked, and the
// same on every build. In a scratch folder of its own, as nothing in the
// root may be made.
struct Utf8Edge {
  const char* what;
  const char* bytes;
  bool well_formed;
};

class Utf8EdgeTest : public MarkedNameTest, public ::testing::WithParamInterface<Utf8Edge> {
 protected:
  vesk_test::ScratchDirectory scratch_;
};

TEST_P(Utf8EdgeTest, OpensWhatIsWellFormedAndRefusesTheRest) {
  const Utf8Edge& edge = GetParam();
  // The bytes as they are: a path's own conversions would change them.
#if defined(_WIN32)
  const char* separator = "\\";
#else
  const char* separator = "/";
#endif
  const std::string name = Marked(scratch_.path().string() + separator + "n" + edge.bytes + ".txt");
  SetReason(0x5EED);
  const VeskHandle handle = VeskOpenW(name.c_str());
  if (!edge.well_formed) {
    EXPECT_EQ(handle, VESK_INVALID_HANDLE);
    EXPECT_EQ(SystemsReason(), kNoStrictUtf8);
    EXPECT_TRUE(std::filesystem::is_empty(scratch_.path()));
    return;
  }
  ASSERT_NE(handle, VESK_INVALID_HANDLE) << SystemsReason();
  EXPECT_EQ(VeskWrite(handle, "e", 0, 1), 1u);
  VeskClose(handle);
  EXPECT_EQ(Contents(name), "e");
}

INSTANTIATE_TEST_SUITE_P(
    Table3To7, Utf8EdgeTest,
    ::testing::Values(
        Utf8Edge{"Lead7F", "\x7F", true}, Utf8Edge{"Lead80", "\x80", false},
        Utf8Edge{"LeadC1", "\xC1\xBF", false}, Utf8Edge{"LeadC2", "\xC2\xA9", true},
        Utf8Edge{"U07FF", "\xDF\xBF", true}, Utf8Edge{"ContinuationBelow80", "\xC2\x7F", false},
        Utf8Edge{"ContinuationAboveBF", "\xDF\xC0", false},
        Utf8Edge{"E0Then9F", "\xE0\x9F\xBF", false}, Utf8Edge{"E0ThenA0", "\xE0\xA0\x80", true},
        Utf8Edge{"UD7A3", "\xED\x9E\xA3", true}, Utf8Edge{"EDThen9F", "\xED\x9F\xBF", true},
        Utf8Edge{"EDThenA0", "\xED\xA0\x80", false}, Utf8Edge{"UFFFD", "\xEF\xBF\xBD", true},
        Utf8Edge{"F0Then8F", "\xF0\x8F\xBF\xBF", false},
        Utf8Edge{"F0Then90", "\xF0\x90\x80\x80", true},
        Utf8Edge{"U10FFFF", "\xF4\x8F\xBF\xBF", true},
        Utf8Edge{"F4Then90", "\xF4\x90\x80\x80", false},
        Utf8Edge{"LeadF5", "\xF5\x80\x80\x80", false},
        Utf8Edge{"LeadF6", "\xF6\x80\x80\x80", false},
        Utf8Edge{"LeadF7", "\xF7\x80\x80\x80", false}),
    [](const auto& test) { return std::string(test.param.what); });

// ESC % and any byte but G is no marker, nor is ESC and any byte but %:
// the name is plain, relative or not. Windows refuses it for its control
// byte, as CreateFileA does; Linux takes its bytes.
TEST_F(MarkedNameTest, EscPercentAndAnotherByteIsAPlainName) {
  vesk_test::ScratchDirectory scratch;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path());
  const std::string esc_then_another = std::string("\x1B") + "xGrelative";
  for (const std::string& name : {std::string("\x1B%Hrelative"), std::string("\x1B%g"),
                                  esc_then_another, scratch.PathOf("\x1B%Habsolute")}) {
    const VeskHandle handle = VeskOpenW(name.c_str());
#if defined(_WIN32)
    EXPECT_EQ(handle, VESK_INVALID_HANDLE);
#else
    ASSERT_NE(handle, VESK_INVALID_HANDLE);
    VeskClose(handle);
    EXPECT_TRUE(std::filesystem::exists(name));
#endif
    // Never the file the bytes behind a marker would name.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "relative"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "absolute"));
  }
  std::filesystem::current_path(previous);
}

#if !defined(_WIN32)
// On Linux the bytes behind the marker are the name: the file a marked name
// opens is the one its bytes name plainly.
TEST_F(MarkedNameTest, OnLinuxTheBytesBehindTheMarkerAreTheName) {
  for (const std::string& file : {kChinese, kEmoji, kCombining, kDeepFile}) {
    EXPECT_EQ(Contents(Below(file)), file);
    EXPECT_EQ(Contents(Marked(Below(file))), Contents(Below(file)));
  }
}

// A Linux name that itself begins with the marker is read as marked, and
// is named with the marker in front of it.
TEST_F(MarkedNameTest, OnLinuxANameBeginningWithTheMarkerIsNamedWithTheMarkerInFront) {
  const std::string file = Below(Marked("x"));
  const VeskHandle handle = VeskOpenW(Marked(file).c_str());
  ASSERT_NE(handle, VESK_INVALID_HANDLE);
  VeskClose(handle);
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
}
#endif

#if defined(_WIN32)
std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(units > 0 ? static_cast<std::size_t>(units - 1) : 0);
  return wide;
}

// The current folder for one test, given back afterwards.
class InFolder {
 public:
  explicit InFolder(const std::string& utf8_folder) {
    GetCurrentDirectoryW(MAX_PATH, previous_);
    changed_ = SetCurrentDirectoryW(Wide(utf8_folder).c_str()) != 0;
  }
  ~InFolder() { SetCurrentDirectoryW(previous_); }
  bool changed() const { return changed_; }

 private:
  wchar_t previous_[MAX_PATH] = {};
  bool changed_ = false;
};

// Windows: names past 260 units go by their full path in the \\?\ form,
// relative ones too; one already in the \\?\ form is taken literally.
TEST_F(MarkedNameTest, OnWindowsLongNamesOpenAsLongNamesDo) {
  const std::string deep_file = kDeepFile;
  std::string with_slashes = Root() + "/" + deep_file;
  for (char& character : with_slashes) {
    character = character == '\\' ? '/' : character;
  }
  const std::string below_root = Below(deep_file).substr(Root().size() + 1);
  const struct {
    const char* what;
    std::string name;
    std::string file;
  } cases[] = {
      {"absolute", Below(deep_file), deep_file},
      {"with / as the separator", with_slashes, deep_file},
      {"UNC", "\\\\srv\\marked\\" + below_root, deep_file},
      {"in the \\\\?\\ form, long", "\\\\?\\" + Below(deep_file), deep_file},
      {"in the \\\\?\\ form, short", "\\\\?\\" + Below(kChinese), kChinese},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Contents(Marked(c.name)), c.file) << c.what;
  }
  {
    InFolder in_root(Root());
    ASSERT_TRUE(in_root.changed());
    EXPECT_EQ(Contents(Marked(below_root)), deep_file) << "relative";
  }
  {
    InFolder in_first_folder(Below(kDeepFolder));
    ASSERT_TRUE(in_first_folder.changed());
    EXPECT_EQ(Contents(Marked("..\\" + below_root)), deep_file) << "relative, with ..\\";
  }
}

// \..\ inside a name in the \\?\ form is taken literally, as the system
// takes it there: refused, with the code CreateFileW gives the same name.
TEST_F(MarkedNameTest, OnWindowsTheLiteralFormIsTakenLiterally) {
  const std::string name = "\\\\?\\" + Below(kDeepFolder) + "\\..\\" + kChinese;
  SetLastError(0x5EED);
  const HANDLE direct = CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD expected = GetLastError();
  ASSERT_EQ(direct, INVALID_HANDLE_VALUE);
  SetLastError(0x5EED);
  EXPECT_EQ(VeskOpenR(Marked(name).c_str()), VESK_INVALID_HANDLE);
  EXPECT_EQ(GetLastError(), expected);
}

// Where the ANSI code page is Windows-1252, the marked name of ä ö ü ß €
// opens the file the plain name opens.
TEST_F(MarkedNameTest, OnWindowsTheMarkedAndThePlainNameOfOneFileMeet) {
  if (GetACP() != 1252) {
    GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not Windows-1252";
  }
  const std::string plain = Below("\xE4\xF6\xFC\xDF\x80.txt");
  EXPECT_EQ(Contents(plain), kWindows1252Letters);
  EXPECT_EQ(Contents(Marked(Below(kWindows1252Letters))), Contents(plain));
}
#endif

}  // namespace
