// The rule of vesk.h's REASONS as the model checks it after every call: a
// call that succeeds, or that the library refuses itself, leaves the host's
// value (errno on Linux, the thread's error code on Windows); one the system
// refuses leaves a reason the table gives for that export and cause.
#ifndef VESK_TESTS_MODEL_EXPECTED_REASONS_H
#define VESK_TESTS_MODEL_EXPECTED_REASONS_H

#include <optional>
#include <string>
#include <vector>

namespace vesk_model {

// The causes of the table that random sequences meet, and the codes some
// successes leave on Windows.
enum class Cause {
  kMissingFile,
  kSharingConflict,
  kNotOpen,
  kNoReadAccess,
  kNoWriteAccess,
  kNoWriteAccessToEnd,
  kMemoryRefused,
  kBeyondTheFileSystem,
  kOpenedNewFile,       // CreateFileA's 0 on Windows; the host's value on Linux
  kOpenedExistingFile,  // CreateFileA's 183 for the creating opens on Windows
};

struct ExpectedReason {
  bool hosts;                  // the host's value as it was
  std::vector<long> accepted;  // else one of these
};

ExpectedReason HostsReason();
ExpectedReason ReasonFor(Cause cause);

// Puts the host's value in place before a call; takes the reason a call
// left, right after it (before anything else sets one of its own); and
// describes a difference, or nothing when the reason left is as expected.
void SetHostsReason();
long ReasonLeft();
std::optional<std::string> CheckReason(const ExpectedReason& expected, long left);

}  // namespace vesk_model

#endif  // VESK_TESTS_MODEL_EXPECTED_REASONS_H
