// The Windows kernel file services, passed straight through.
#include <windows.h>

#include "platform/system.h"

namespace vesk::platform {

namespace {

static_assert(sizeof(DWORD) == sizeof(std::uint32_t) && sizeof(LONG) == sizeof(std::uint32_t),
              "the 32-bit counts and halves are handed to the system as they are");

// A handle crosses as its low 32 bits and goes back sign-extended, as
// Windows defines for handles shared with 32-bit code (HandleToLong,
// LongToHandle): every kernel handle fits, and all ones stays
// INVALID_HANDLE_VALUE on a 64-bit system too.
HANDLE ToSystem(Handle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

Handle FromSystem(HANDLE handle) {
  return static_cast<Handle>(reinterpret_cast<std::uintptr_t>(handle));
}

// The system says so when it would not use the caller's memory; nothing may
// then be stored through that address.
TransferOutcome OutcomeOf(BOOL succeeded) {
  if (succeeded != FALSE) {
    return TransferOutcome::kDone;
  }
  const DWORD error = GetLastError();
  return error == ERROR_NOACCESS || error == ERROR_INVALID_USER_BUFFER
             ? TransferOutcome::kMemoryRefused
             : TransferOutcome::kRefused;
}

// Names of MAX_PATH characters or more. CreateFileA refuses them, and a DLL
// cannot lift the limit for its process (only the process's own manifest
// and the machine can); CreateFileW takes a full path in the \\?\ form of
// up to 32,767 units from any process, as Rust's standard library and .NET
// open long names for their callers. Calls never overlap, so the buffers
// are static storage.
constexpr DWORD kLongestName = 32767;
// In front of a full path in the buffer, room for the longest prefix the
// \\?\ form puts there, "\\?\UNC" in place of a UNC name's first "\".
constexpr DWORD kPrefixRoom = 6;
wchar_t wide_name[kLongestName + 1];
wchar_t full_name[kPrefixRoom + kLongestName + 1];

// Whether name ends before MAX_PATH characters: a look at no more than
// MAX_PATH bytes, whatever the name's length.
bool ShorterThanMaxPath(const char* name) {
  for (int k = 0; k < MAX_PATH; ++k) {
    if (name[k] == '\0') {
      return true;
    }
  }
  return false;
}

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

// The name in the \\?\ form, made as the ANSI call would read it: widened
// with the code page the file functions use, then a full path by the rules
// CreateFileA applies (GetFullPathNameW: "/" as "\", "." and "..", trailing
// dots and blanks dropped, the current folder and drive). Null when a step
// cannot be taken, or when the name is short in UTF-16 units after all (a
// name long only in bytes), for CreateFileA to take as it came.
const wchar_t* LongNameForm(const char* name) {
  const UINT code_page = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int units =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name, -1, wide_name, kLongestName + 1);
  if (units == 0 || units - 1 < MAX_PATH) {
    return nullptr;
  }
  if (StartsWith(wide_name, L"\\\\?\\") || StartsWith(wide_name, L"\\??\\")) {
    return wide_name;
  }
  wchar_t* const full = full_name + kPrefixRoom;
  const DWORD length = GetFullPathNameW(wide_name, kLongestName + 1, full, nullptr);
  if (length == 0 || length > kLongestName) {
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
  return length + static_cast<DWORD>(full - start) <= kLongestName ? start : nullptr;
}

}  // namespace

Handle OpenSystemFile(const char* name, std::uint32_t access, std::uint32_t sharing,
                      std::uint32_t creation) {
  if (name != nullptr && !ShorterThanMaxPath(name)) {
    if (const wchar_t* long_name = LongNameForm(name)) {
      return FromSystem(CreateFileW(long_name, access, sharing, nullptr, creation,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    }
  }
  return FromSystem(
      CreateFileA(name, access, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TransferOutcome ReadSystemFile(Handle handle, void* destination, std::uint32_t count,
                               std::uint32_t* moved) {
  *moved = 0;
  return OutcomeOf(
      ReadFile(ToSystem(handle), destination, count, reinterpret_cast<DWORD*>(moved), nullptr));
}

TransferOutcome WriteSystemFile(Handle handle, const void* source, std::uint32_t count,
                                std::uint32_t* moved) {
  *moved = 0;
  return OutcomeOf(
      WriteFile(ToSystem(handle), source, count, reinterpret_cast<DWORD*>(moved), nullptr));
}

std::int32_t CloseSystemHandle(Handle handle) {
  return CloseHandle(ToSystem(handle));
}

// The failure value is also a valid low half; only the thread's error code
// tells them apart, so it is cleared for the call. The host's own code is
// put back when the call succeeded, and the system's stays when it failed.
bool GetSystemFileSize(Handle handle, std::uint32_t* size_low, std::uint32_t* size_high) {
  const DWORD hosts_error = GetLastError();
  SetLastError(NO_ERROR);
  *size_low = GetFileSize(ToSystem(handle), reinterpret_cast<DWORD*>(size_high));
  const bool known = *size_low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR;
  if (known) {
    SetLastError(hosts_error);
  }
  return known;
}

bool SetSystemFilePointer(Handle handle, std::uint32_t distance_low, std::uint32_t* distance_high,
                          std::uint32_t method, std::uint32_t* position_low) {
  const DWORD hosts_error = GetLastError();
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(ToSystem(handle), static_cast<LONG>(distance_low),
                                   reinterpret_cast<LONG*>(distance_high), method);
  const bool moved = low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
  if (moved) {
    SetLastError(hosts_error);
    if (position_low != nullptr) {
      *position_low = low;
    }
  }
  return moved;
}

std::int32_t SetSystemEndOfFile(Handle handle) {
  return SetEndOfFile(ToSystem(handle));
}

Handle CreateSystemDumpFile(const char* name) {
  OFSTRUCT record = {};
  const HFILE file = OpenFile(name, &record, OF_CREATE);
  return file == HFILE_ERROR ? kInvalidHandle : static_cast<Handle>(file);
}

}  // namespace vesk::platform
