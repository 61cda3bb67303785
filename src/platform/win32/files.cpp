// The Windows kernel file services, passed straight through; the opens are
// in open_by_name.cpp.
#include <windows.h>

#include "platform/system.h"
#include "platform/win32/system_handles.h"

namespace vesk::platform {

namespace {

static_assert(sizeof(DWORD) == sizeof(std::uint32_t) && sizeof(LONG) == sizeof(std::uint32_t),
              "the 32-bit counts and halves are handed to the system as they are");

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

// Within the calling process ReadProcessMemory writes the byte as the
// process itself would, and says so when it cannot instead of faulting.
bool StoreNulIfWritable(char* address) {
  static const char nul = '\0';
  const std::uint32_t hosts_code = CurrentErrorCode();
  if (ReadProcessMemory(GetCurrentProcess(), &nul, address, 1, nullptr) == FALSE) {
    return false;
  }
  RestoreErrorCode(hosts_code);
  return true;
}

std::int32_t CloseSystemHandle(Handle handle) {
  return CloseHandle(ToSystem(handle));
}

// The failure value is also a valid low half; only the thread's error code
// tells them apart, so it is cleared for the call. The host's own code is
// put back when the call succeeded, and the system's stays when it failed.
bool GetSystemFileSize(Handle handle, std::uint32_t* size_low, std::uint32_t* size_high) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  SetLastError(NO_ERROR);
  *size_low = GetFileSize(ToSystem(handle), reinterpret_cast<DWORD*>(size_high));
  const bool known = *size_low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR;
  if (known) {
    RestoreErrorCode(hosts_code);
  }
  return known;
}

bool SetSystemFilePointer(Handle handle, std::uint32_t distance_low, std::uint32_t* distance_high,
                          std::uint32_t method, std::uint32_t* position_low) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(ToSystem(handle), static_cast<LONG>(distance_low),
                                   reinterpret_cast<LONG*>(distance_high), method);
  const bool moved = low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
  if (moved) {
    RestoreErrorCode(hosts_code);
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
