// The one narrow interface through which the library reaches the operating
// system. Each call stands for one Windows service and keeps its meaning on
// every system: the win32 implementation passes straight through, the posix
// implementation behaves as the Windows service does.
#ifndef VESK_PLATFORM_SYSTEM_H
#define VESK_PLATFORM_SYSTEM_H

#include <cstdint>

#include "vesk.h"

namespace vesk::platform {

// A system file handle as a 32-bit value. The system never hands out 0 for
// an open file; kInvalidHandle is its failure value for an open, the one a
// host sees.
using Handle = VeskHandle;
inline constexpr Handle kInvalidHandle = VESK_INVALID_HANDLE;
// Windows' pseudo handles, -6 to -1 as 32-bit values (-1 is kInvalidHandle
// too): they stand for the current process, thread and the like, and never
// for an open file.
inline constexpr Handle kLowestPseudoHandle = 0xFFFFFFFAu;

// The Windows values below are restated so that the core needs no
// <windows.h>; the Windows build checks each against it
// (win32/system_values.cpp).

// Access, sharing and creation values of CreateFileA.
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kShareRead = 0x1u;
inline constexpr std::uint32_t kShareWrite = 0x2u;
inline constexpr std::uint32_t kCreateAlways = 2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kOpenAlways = 4;

// Move methods of SetFilePointer.
inline constexpr std::uint32_t kFileBegin = 0;
inline constexpr std::uint32_t kFileCurrent = 1;
inline constexpr std::uint32_t kFileEnd = 2;

// Message-box styles and results.
inline constexpr std::uint32_t kMbOk = 0x0u;
inline constexpr std::uint32_t kMbOkCancel = 0x1u;
inline constexpr std::int32_t kIdOk = 1;
inline constexpr std::int32_t kIdCancel = 2;

// CreateFileA with no security attributes, FILE_ATTRIBUTE_NORMAL and no
// template: the handle of the opened file, or kInvalidHandle.
Handle OpenSystemFile(const char* name, std::uint32_t access, std::uint32_t sharing,
                      std::uint32_t creation);

// What a read or a write came to. kMemoryRefused: the system would not use
// the caller's memory (ERROR_NOACCESS, EFAULT), so nothing may be stored
// through that address either.
enum class TransferOutcome { kDone, kRefused, kMemoryRefused };

// ReadFile and WriteFile, synchronous. *moved receives the number of bytes
// moved in every case: 0 when the system refused the transfer, and what
// moved before it refused the rest.
TransferOutcome ReadSystemFile(Handle handle, void* destination, std::uint32_t count,
                               std::uint32_t* moved);
TransferOutcome WriteSystemFile(Handle handle, const void* source, std::uint32_t count,
                                std::uint32_t* moved);

// ReadProcessMemory of one NUL byte into address, in the calling process:
// the system stores it there unless it will not write there, and then says
// so (false, ERROR_NOACCESS, EFAULT) instead of faulting. For the NUL behind
// a read that moved fewer bytes than asked: the system wrote nothing there,
// so it never said that it may.
bool StoreNulIfWritable(char* address);

// CloseHandle: nonzero when the handle was closed, 0 when not.
std::int32_t CloseSystemHandle(Handle handle);

// GetFileSize: stores the low and the high 32 bits of the size and tells
// whether the system could tell it. When it cannot, the low half is
// kInvalidFileSize, as GetFileSize returns it (and a size whose low half
// has all bits set gives too), and the high half is left as it was.
inline constexpr std::uint32_t kInvalidFileSize = 0xFFFFFFFFu;
bool GetSystemFileSize(Handle handle, std::uint32_t* size_low, std::uint32_t* size_high);

// SetFilePointer with an in-and-out high half: moves by the signed 64-bit
// distance made of the two halves, stores the high half of the new pointer
// at *distance_high and its low half at *position_low (unless null), and
// tells whether the move was made. A refused move leaves the pointer and
// *distance_high as they were.
bool SetSystemFilePointer(Handle handle, std::uint32_t distance_low, std::uint32_t* distance_high,
                          std::uint32_t method, std::uint32_t* position_low);

// SetEndOfFile: nonzero when the end was set at the file pointer, 0 when not.
std::int32_t SetSystemEndOfFile(Handle handle);

// MessageBoxA with no owner window: the button pressed, or 0 when no box
// could be shown.
std::int32_t ShowSystemMessageBox(const char* text, const char* caption, std::uint32_t style);

// ExitProcess: ends the process at once with the given exit code.
[[noreturn]] void ExitSystemProcess(std::uint32_t exit_code);

// OpenFile with OF_CREATE alone: the file exists afterwards with zero length
// (created or truncated) in the current directory unless the name says
// otherwise. The handle, or kInvalidHandle when it could not be created.
Handle CreateSystemDumpFile(const char* name);

// The calling thread's error code, as a host reads it (GetLastError,
// errno), and putting one back (SetLastError). The one way the library
// keeps a code: taken before a step, put back after it.
std::uint32_t CurrentErrorCode();
void RestoreErrorCode(std::uint32_t code);

// The result of a call that succeeded, with the code taken before it put
// back: a call that succeeds leaves the host's code as it was (a host may
// still need the one of a failed call of its own).
template <typename Result>
Result Succeeded(std::uint32_t code_before, Result result) {
  RestoreErrorCode(code_before);
  return result;
}

// Test seam: while set, ShowSystemMessageBox hands its arguments to the seam
// and returns the seam's answer instead of showing anything.
using MessageBoxSeam = std::int32_t (*)(const char* text, const char* caption, std::uint32_t style);
void SetMessageBoxSeam(MessageBoxSeam seam);

}  // namespace vesk::platform

#endif  // VESK_PLATFORM_SYSTEM_H
