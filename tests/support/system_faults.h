// Faults of the system's own calls, for the tests of the POSIX layer: a
// call that meets an armed fault fails with its reason, or moves fewer bytes
// than asked, as the system does on a machine where that happens (a network
// or FUSE file system, a full descriptor table, a kernel without a feature).
// The suites link the system calls through these wrappers (ld's --wrap, see
// tests/CMakeLists.txt); a call that meets no fault is the system's own. Only
// the arming thread's calls meet its faults, so a helper thread of a test
// and the test framework are never hit.
#ifndef VESK_TESTS_SUPPORT_SYSTEM_FAULTS_H
#define VESK_TESTS_SUPPORT_SYSTEM_FAULTS_H

#include <cstddef>

namespace vesk_test {

enum class SystemCall {
  kRead,
  kWrite,
  kOpen,
  kFcntl,
  kFstat,
  kLseek,
  kFtruncate,
  kGetrlimit,
  kGetrandom,
  kReadlink,
  kSigtimedwait,
  kTcsetattr,
  kTcgetattr,
  kPthreadSigmask,
  kClockGettime,
};

inline constexpr int kAnyKey = -1;

struct SystemFault {
  SystemCall call;
  // For fcntl the command, for getrlimit the resource, for lseek the
  // whence: only calls with this value meet the fault (kAnyKey: all).
  int key = kAnyKey;
  // Calls that pass before the fault hits.
  int passing = 0;
  // The reason the call fails with; 0: it does not fail.
  int error = 0;
  // A read or write that does not fail moves at most this many bytes.
  std::size_t most = static_cast<std::size_t>(-1);
  // How many calls in a row meet it.
  int times = 1;
  // getrlimit: the soft limit it reports (with error 0), -1 for none.
  long long soft_limit = -1;
  // With error 0: the call is not made and answers this instead (lseek:
  // the position; the others: their result; a read or write: the whole
  // count, at most most, without a byte touched).
  bool answers = false;
  long long answer = 0;
  // Run once the system's call is made (with error 0), as another thread or
  // process acting at that moment would; errno stays the call's.
  void (*meanwhile)() = nullptr;
};

// Arms a fault for the calling thread; up to eight at once.
void ArmSystemFault(const SystemFault& fault);
// Disarms every fault of the calling thread.
void ClearSystemFaults();
// How many calls of this kind met a fault since the last ClearSystemFaults.
int FaultsMet(SystemCall call);

// Arms faults for a scope and disarms them at its end.
class SystemFaults {
 public:
  SystemFaults() { ClearSystemFaults(); }
  explicit SystemFaults(const SystemFault& fault) : SystemFaults() { ArmSystemFault(fault); }
  ~SystemFaults() { ClearSystemFaults(); }
  SystemFaults(const SystemFaults&) = delete;
  SystemFaults& operator=(const SystemFaults&) = delete;
  void Arm(const SystemFault& fault) { ArmSystemFault(fault); }
};

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_SYSTEM_FAULTS_H
