// CreateFileA, and CreateFileW where CreateFileA cannot take a name: one of
// MAX_PATH characters or more, a relative one whose full path reaches
// MAX_PATH, a name in the marked form. A DLL cannot lift CreateFileA's
// limit for its process (only the process's own manifest and the machine
// can); CreateFileW takes a full path in the \\?\ form of up to 32,767
// units from any process, as Rust's standard library and .NET open long
// names for their callers.
#include "platform/win32/open_by_name.h"

#include <windows.h>

#include "diagnostics/coverage.h"
#include "platform/marked_names.h"
#include "platform/system.h"
#include "platform/win32/system_handles.h"

namespace vesk::platform {

namespace {

// Calls never overlap, so the buffers are static storage.
constexpr DWORD kLongestName = 32767;
// In front of a full path in the buffer, room for the longest prefix the
// \\?\ form puts there, "\\?\UNC" in place of a UNC name's first "\".
constexpr DWORD kPrefixRoom = 6;
wchar_t wide_name[kLongestName + 1];
wchar_t full_name[kPrefixRoom + kLongestName + 1];

bool StartsWith(const wchar_t* text, const wchar_t* prefix) {
  for (; *prefix != L'\0'; ++text, ++prefix) {
    if (*text != *prefix) {
      return false;
    }
  }
  return true;
}

// Writes prefix, without its NUL, so that it ends right in front of at.
wchar_t* PutInFront(const wchar_t* prefix, wchar_t* at) {
  const wchar_t* end = prefix;
  while (*end != L'\0') {
    ++end;
  }
  wchar_t* start = at - (end - prefix);
  for (wchar_t* to = start; prefix < end;) {
    *to++ = *prefix++;
  }
  return start;
}

bool IsSeparator(unsigned character) {
  return character == '\\' || character == '/';
}

// A drive and its root (C:\, C:/), or two separators (\\server\share,
// \\?\, \\.\): a name no current folder or drive changes. Bytes and units
// alike, which in every code page keep these characters where they are.
template <typename Character>
bool IsAbsolute(const Character* name) {
  const auto first = static_cast<unsigned>(name[0]);
  if (IsSeparator(first)) {
    return IsSeparator(static_cast<unsigned>(name[1]));
  }
  const bool letter = (first | 0x20u) >= 'a' && (first | 0x20u) <= 'z';
  return letter && name[1] == ':' && IsSeparator(static_cast<unsigned>(name[2]));
}

// Whether a name is shorter than MAX_PATH characters: a look at no more
// than MAX_PATH bytes, whatever the name's length.
bool ShorterThanMaxPath(const char* name) {
  for (int k = 0; k < MAX_PATH; ++k) {
    if (name[k] == '\0') {
      VESK_BOUNDARY(k == MAX_PATH - 1);
      return true;
    }
  }
  return false;
}

// The name widened into wide_name: its units without the NUL, or -1 with
// the conversion's reason, 206 (ERROR_FILENAME_EXCED_RANGE) for a name
// longer than the system's longest.
int Widened(UINT code_page, const char* name) {
  const int units =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name, -1, wide_name, kLongestName + 1);
  if (units == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
  }
  return units - 1;
}

Handle CreateWide(const wchar_t* name, DWORD access, DWORD sharing, DWORD creation) {
  return FromSystem(
      CreateFileW(name, access, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A name in the code page of the file functions. Every name whose full
// path is shorter than MAX_PATH goes to CreateFileA as it always did; a
// short absolute one without a look at the folder. The others are widened
// with that code page (AreFileApisANSI: the ANSI one, else the OEM one)
// and, long, opened by CreateFileW. A long name is refused when it is
// longer than 32,767 units, or holds bytes the code page has no character
// for: CreateFileA would open the name its own conversion guesses, with the
// system's default character in their place. Where the full path cannot be
// made (one past 32,767 units), CreateFileA gets the name as it came and
// says why it refuses it.
Handle OpenPlainName(const char* name, DWORD access, DWORD sharing, DWORD creation) {
  if (name != nullptr) {
    const bool short_name = ShorterThanMaxPath(name);
    if (!(short_name && IsAbsolute(name))) {
      const int units = Widened(AreFileApisANSI() ? CP_ACP : CP_OEMCP, name);
      if (units < 0 && !short_name) {
        return kInvalidHandle;  // 206, or 1113 for bytes the code page lacks
      }
      if (units >= 0) {
        if (const wchar_t* long_name = LongRoadName(wide_name, static_cast<DWORD>(units))) {
          return CreateWide(long_name, access, sharing, creation);
        }
      }
    }
  }
  return FromSystem(
      CreateFileA(name, access, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A name in UTF-8 behind the marker. Refused before the system is asked
// when it is no strict UTF-8 (1113, what the conversion leaves for such
// text) or longer than the system's longest name (206), so that no guessed
// name is created or emptied; the same check as on every build, so that
// one host script meets the same refusals everywhere.
Handle OpenMarkedName(const char* utf8, DWORD access, DWORD sharing, DWORD creation) {
  if (!IsStrictUtf8(utf8)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return kInvalidHandle;
  }
  const int units = Widened(CP_UTF8, utf8);
  if (units < 0) {
    return kInvalidHandle;
  }
  const wchar_t* long_name = LongRoadName(wide_name, static_cast<DWORD>(units));
  return CreateWide(long_name != nullptr ? long_name : wide_name, access, sharing, creation);
}

}  // namespace

const wchar_t* LongRoadName(const wchar_t* name, DWORD units) {
  if (StartsWith(name, L"\\\\?\\") || StartsWith(name, L"\\??\\")) {
    return units < MAX_PATH ? nullptr : name;
  }
  VESK_BOUNDARY(units == MAX_PATH - 1);
  VESK_BOUNDARY(units == MAX_PATH);
  if (units < MAX_PATH && IsAbsolute(name)) {
    return nullptr;
  }
  // The full path by the rules CreateFileA applies: "/" as "\", "." and
  // "..", trailing dots and blanks dropped, the current folder and drive.
  wchar_t* const full = full_name + kPrefixRoom;
  const DWORD length = GetFullPathNameW(name, kLongestName + 1, full, nullptr);
  VESK_BOUNDARY(length == MAX_PATH - 1);
  VESK_BOUNDARY(length == MAX_PATH);
  // A full path that fits is its length; one of kLongestName + 1 units
  // already asks for a buffer of kLongestName + 2 (its NUL too).
  VESK_BOUNDARY(length == kLongestName);
  VESK_BOUNDARY(length == kLongestName + 2);
  if (length == 0 || length > kLongestName || (units < MAX_PATH && length < MAX_PATH)) {
    return nullptr;
  }
  if (StartsWith(full, L"\\\\?\\")) {
    return full;
  }
  if (StartsWith(full, L"\\\\.\\")) {
    full[2] = L'?';  // a device path: \\.\ becomes \\?\ in place
    return full;
  }
  // \\server\share becomes \\?\UNC\server\share, C:\ \\?\C:\.
  wchar_t* const start = StartsWith(full, L"\\\\") ? PutInFront(L"\\\\?\\UNC", full + 1)
                                                   : PutInFront(L"\\\\?\\", full);
  VESK_BOUNDARY(length + static_cast<DWORD>(full - start) == kLongestName);
  VESK_BOUNDARY(length + static_cast<DWORD>(full - start) == kLongestName + 1);
  return length + static_cast<DWORD>(full - start) <= kLongestName ? start : nullptr;
}

Handle OpenSystemFile(const char* name, std::uint32_t access, std::uint32_t sharing,
                      std::uint32_t creation) {
  if (name != nullptr && IsMarkedName(name)) {
    return OpenMarkedName(name + kNameMarkerLength, access, sharing, creation);
  }
  return OpenPlainName(name, access, sharing, creation);
}

}  // namespace vesk::platform
