#include "file_names.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace vesk_tool {

namespace {

const std::string kMarker = "\x1B%G";

bool IsMarked(const std::string& name) {
  return name.compare(0, kMarker.size(), kMarker) == 0;
}

#if defined(_WIN32)
std::string Narrowed(const wchar_t* word, UINT code_page, DWORD flags, BOOL* lossy) {
  // The length -1 makes the size include the NUL, which is cut off at the end. A failed conversion
  // gives 0 and thus an empty string.
  const int bytes = WideCharToMultiByte(code_page, flags, word, -1, nullptr, 0, nullptr, lossy);
  std::string text(bytes > 0 ? static_cast<std::size_t>(bytes) : 1, '\0');
  WideCharToMultiByte(code_page, flags, word, -1, text.data(), bytes, nullptr, lossy);
  text.resize(text.size() - 1);
  return text;
}

std::wstring Widened(const std::string& text) {
  const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(units > 0 ? static_cast<std::size_t>(units) : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), units);
  wide.resize(wide.size() - 1);
  return wide;
}

// A word the ANSI code page carries exactly goes as it is. Any other goes in
// the marked form: a best-fit look-alike ("Lodz" for "Łódź") names another
// file, which a write would overwrite. Exactly: no default character used,
// no best fit, and the bytes read back as the same word.
std::string LibraryName(const wchar_t* word) {
  BOOL lossy = FALSE;
  const std::string ansi = Narrowed(word, CP_ACP, WC_NO_BEST_FIT_CHARS, &lossy);
  if (!lossy && Widened(ansi) == word) {
    return ansi;
  }
  return kMarker + Narrowed(word, CP_UTF8, 0, nullptr);
}
#endif

}  // namespace

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  std::vector<std::string> words;
#if defined(_WIN32)
  (void)argc;
  (void)argv;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int k = 1; wide != nullptr && k < count; ++k) {
    words.push_back(LibraryName(wide[k]));
  }
  LocalFree(wide);
#else
  for (int k = 1; k < argc; ++k) {
    words.emplace_back(argv[k]);
  }
#endif
  return words;
}

std::filesystem::path SystemPath(const std::string& name) {
  if (IsMarked(name)) {
    const std::string utf8 = name.substr(kMarker.size());
    // The u8string type makes path read the bytes as UTF-8 and not in the ANSI code page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  }
  return std::filesystem::path(name);
}

std::string ShownName(const std::string& name) {
  return IsMarked(name) ? name.substr(kMarker.size()) : name;
}

}  // namespace vesk_tool
