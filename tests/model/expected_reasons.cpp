/*
 * Decides which system error code a call must leave behind, and says in words how the code
 * actually left differs. SetHostsReason plants kHostsValue before the call, ReasonLeft collects
 * the code afterwards, and CheckReason compares that with the expectation built by HostsReason or
 * ReasonFor. The value set and the value compared are the same constant, so an untouched code can
 * be told from one the call set.
 */
#include "model/expected_reasons.h"

#include <algorithm>
#include <cerrno>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vesk_model {

namespace {

#if defined(_WIN32)
// Bit 29 marks a code of an application's own: no system call sets it.
constexpr long kHostsValue = 0x20005EED;
// The system keeps this code per thread, so it has to be read on the thread that made the call.
long CurrentReason() {
  return static_cast<long>(GetLastError());
}
#else
// No call of the system sets it.
constexpr long kHostsValue = 9999;
long CurrentReason() {
  return errno;
}
#endif

}  // namespace

ExpectedReason HostsReason() {
  return ExpectedReason{true, {}};
}

ExpectedReason ReasonFor(Cause cause) {
#if defined(_WIN32)
  switch (cause) {
    case Cause::kMissingFile:
      return {false, {ERROR_FILE_NOT_FOUND}};
    case Cause::kSharingConflict:
      return {false, {ERROR_SHARING_VIOLATION}};
    case Cause::kNotOpen:
      return {false, {ERROR_INVALID_HANDLE}};
    case Cause::kNoReadAccess:
    case Cause::kNoWriteAccess:
      return {false, {ERROR_ACCESS_DENIED}};
    case Cause::kNoWriteAccessToEnd:
      // Wine's own answers besides Windows' 5: 87, and 6 for an empty file.
      return {false, {ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER, ERROR_INVALID_HANDLE}};
    case Cause::kMemoryRefused:
      return {false, {ERROR_NOACCESS, ERROR_INVALID_USER_BUFFER}};
    case Cause::kBeyondTheFileSystem:
      return {false, {ERROR_INVALID_PARAMETER, ERROR_DISK_FULL}};
    case Cause::kOpenedNewFile:
      return {false, {ERROR_SUCCESS}};
    case Cause::kOpenedExistingFile:
      return {false, {ERROR_ALREADY_EXISTS}};
  }
#else
  switch (cause) {
    case Cause::kMissingFile:
      return {false, {ENOENT}};
    case Cause::kSharingConflict:
      return {false, {EBUSY}};
    case Cause::kNotOpen:
    case Cause::kNoReadAccess:
    case Cause::kNoWriteAccess:
      return {false, {EBADF}};
    case Cause::kNoWriteAccessToEnd:
      return {false, {EINVAL}};
    case Cause::kMemoryRefused:
      return {false, {EFAULT}};
    case Cause::kBeyondTheFileSystem:
      return {false, {EINVAL, EFBIG}};
    case Cause::kOpenedNewFile:
    case Cause::kOpenedExistingFile:
      return HostsReason();
  }
#endif
  // Each enumerator returns inside the switch of its platform, so only a value outside the
  // enumeration gets here.
  return HostsReason();
}

void SetHostsReason() {
#if defined(_WIN32)
  SetLastError(static_cast<DWORD>(kHostsValue));
#else
  errno = static_cast<int>(kHostsValue);
#endif
}

long ReasonLeft() {
  return CurrentReason();
}

// The accepted lists of ReasonFor do not hold kHostsValue, so a refused call that set no code is
// reported too. On Linux, a left 9 checked against kBeyondTheFileSystem yields "left the reason 9,
// not 22 or 27".
std::optional<std::string> CheckReason(const ExpectedReason& expected, long left) {
  const long reason = left;
  if (expected.hosts) {
    if (reason == kHostsValue) {
      return std::nullopt;
    }
    return "left the reason " + std::to_string(reason) + ", not the host's";
  }
  if (std::find(expected.accepted.begin(), expected.accepted.end(), reason) !=
      expected.accepted.end()) {
    return std::nullopt;
  }
  std::string listed;
  for (const long one : expected.accepted) {
    listed += (listed.empty() ? "" : " or ") + std::to_string(one);
  }
  return "left the reason " +
         (reason == kHostsValue ? std::string("the host's") : std::to_string(reason)) + ", not " +
         listed;
}

}  // namespace vesk_model
