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

}  // namespace

Handle OpenSystemFile(const char* name, std::uint32_t access, std::uint32_t sharing,
                      std::uint32_t creation) {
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
std::uint32_t GetSystemFileSize(Handle handle, std::uint32_t* size_high, bool* failed) {
  const DWORD hosts_error = GetLastError();
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(ToSystem(handle), reinterpret_cast<DWORD*>(size_high));
  *failed = low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR;
  if (!*failed) {
    SetLastError(hosts_error);
  }
  return low;
}

std::uint32_t SetSystemFilePointer(Handle handle, std::uint32_t distance_low,
                                   std::uint32_t* distance_high, std::uint32_t method,
                                   bool* failed) {
  const DWORD hosts_error = GetLastError();
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(ToSystem(handle), static_cast<LONG>(distance_low),
                                   reinterpret_cast<LONG*>(distance_high), method);
  *failed = low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR;
  if (!*failed) {
    SetLastError(hosts_error);
  }
  return low;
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
