// The wrappers of the system calls that the POSIX layer makes, and the faults
// they let a test arm. Each name the layer's objects call resolves here
// (__wrap_read for read, ...), and __real_read is the C library's own.
#include "support/system_faults.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

#if defined(VESK_COVERAGE)
#include "diagnostics/coverage.h"
#endif

namespace vesk_test {

namespace {

constexpr int kMostFaults = 8;
constexpr int kSystemCalls = static_cast<int>(SystemCall::kClockGettime) + 1;

struct ArmedFault {
  bool armed;
  SystemFault fault;
};

// Per thread: constant-initialized, so no thread pays for setting it up.
thread_local ArmedFault armed_faults[kMostFaults];
thread_local int faults_met[kSystemCalls];

// The fault this call meets, if any; counts the calls that pass first.
const SystemFault* FaultFor(SystemCall call, int key) {
  for (ArmedFault& armed : armed_faults) {
    if (!armed.armed || armed.fault.call != call ||
        (armed.fault.key != kAnyKey && armed.fault.key != key)) {
      continue;
    }
    if (armed.fault.passing > 0) {
      --armed.fault.passing;
      return nullptr;
    }
    if (--armed.fault.times <= 0) {
      armed.armed = false;
    }
    ++faults_met[static_cast<int>(call)];
    return &armed.fault;
  }
  return nullptr;
}

// A transfer as the fault it meets makes it: failed with the fault's
// reason, answered in its place (the whole count, at most the fault's most,
// moved without a byte touched), or made with its count cut to the most.
template <typename Transfer>
ssize_t FaultedTransfer(SystemCall call, std::size_t count, Transfer system_transfer) {
  const SystemFault* fault = FaultFor(call, kAnyKey);
  if (fault == nullptr) {
    return system_transfer(count);
  }
  if (fault->error != 0) {
    errno = fault->error;
    return -1;
  }
  const std::size_t allowed = count < fault->most ? count : fault->most;
  return fault->answers ? static_cast<ssize_t>(allowed) : system_transfer(allowed);
}

// A call as the fault it meets makes it: failed with the fault's reason,
// answered in its place, or made and followed by the fault's meanwhile.
template <typename Call>
auto Faulted(SystemCall call, int key, Call system_call) -> decltype(system_call()) {
  using Result = decltype(system_call());
  const SystemFault* met = FaultFor(call, key);
  if (met == nullptr) {
    return system_call();
  }
  const SystemFault fault = *met;
  if (fault.error != 0) {
    errno = fault.error;
    return static_cast<Result>(-1);
  }
  if (fault.answers) {
    return static_cast<Result>(fault.answer);
  }
  const Result result = system_call();
  if (fault.meanwhile != nullptr) {
    const int reason = errno;
    fault.meanwhile();
    errno = reason;
  }
  return result;
}

}  // namespace

void ArmSystemFault(const SystemFault& fault) {
  for (ArmedFault& armed : armed_faults) {
    if (!armed.armed) {
      armed = ArmedFault{true, fault};
      return;
    }
  }
}

void ClearSystemFaults() {
  for (ArmedFault& armed : armed_faults) {
    armed.armed = false;
  }
  for (int& met : faults_met) {
    met = 0;
  }
}

int FaultsMet(SystemCall call) {
  return faults_met[static_cast<int>(call)];
}

}  // namespace vesk_test

using vesk_test::Faulted;
using vesk_test::FaultedTransfer;
using vesk_test::kAnyKey;
using vesk_test::SystemCall;

extern "C" {

ssize_t __real_read(int descriptor, void* bytes, size_t count);
ssize_t __real___read_chk(int descriptor, void* bytes, size_t count, size_t room);
ssize_t __real_write(int descriptor, const void* bytes, size_t count);
int __real_open64(const char* name, int flags, ...);
int __real_fcntl64(int descriptor, int command, ...);
int __real_fstat64(int descriptor, struct stat* status);
off_t __real_lseek64(int descriptor, off_t offset, int whence);
int __real_ftruncate64(int descriptor, off_t length);
int __real_getrlimit64(int resource, struct rlimit* limit);
ssize_t __real_getrandom(void* bytes, size_t count, unsigned int flags);
ssize_t __real_readlink(const char* name, char* target, size_t room);
int __real_sigtimedwait(const sigset_t* set, siginfo_t* info, const struct timespec* timeout);
int __real_tcsetattr(int terminal, int when, const struct termios* modes);
int __real_tcgetattr(int terminal, struct termios* modes);
int __real_pthread_sigmask(int how, const sigset_t* set, sigset_t* before);
int __real_clock_gettime(clockid_t clock, struct timespec* now);

ssize_t __wrap_read(int descriptor, void* bytes, size_t count) {
  return FaultedTransfer(SystemCall::kRead, count, [&](std::size_t allowed) {
    return __real_read(descriptor, bytes, allowed);
  });
}

ssize_t __wrap___read_chk(int descriptor, void* bytes, size_t count, size_t room) {
  return FaultedTransfer(SystemCall::kRead, count, [&](std::size_t allowed) {
    return __real___read_chk(descriptor, bytes, allowed, room);
  });
}

ssize_t __wrap_write(int descriptor, const void* bytes, size_t count) {
  return FaultedTransfer(SystemCall::kWrite, count, [&](std::size_t allowed) {
    return __real_write(descriptor, bytes, allowed);
  });
}

namespace {

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? static_cast<mode_t>(va_arg(arguments, int))
             : 0;
}

}  // namespace

int __wrap_open64(const char* name, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Faulted(SystemCall::kOpen, flags, [&] { return __real_open64(name, flags, mode); });
}

// fcntl's third argument is an int or a pointer; the C library itself
// passes it on as a pointer.

int __wrap_fcntl64(int descriptor, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return Faulted(SystemCall::kFcntl, command,
                 [&] { return __real_fcntl64(descriptor, command, argument); });
}

int __wrap_fstat64(int descriptor, struct stat* status) {
  return Faulted(SystemCall::kFstat, kAnyKey, [&] { return __real_fstat64(descriptor, status); });
}

off_t __wrap_lseek64(int descriptor, off_t offset, int whence) {
  return Faulted(SystemCall::kLseek, whence,
                 [&] { return __real_lseek64(descriptor, offset, whence); });
}

int __wrap_ftruncate64(int descriptor, off_t length) {
  return Faulted(SystemCall::kFtruncate, kAnyKey,
                 [&] { return __real_ftruncate64(descriptor, length); });
}

namespace {

// A getrlimit that fails, or that reports the fault's soft limit.
int GetLimit(int (*real)(int, struct rlimit*), int resource, struct rlimit* limit) {
  const vesk_test::SystemFault* fault = vesk_test::FaultFor(SystemCall::kGetrlimit, resource);
  if (fault != nullptr && fault->error != 0) {
    errno = fault->error;
    return -1;
  }
  const int result = real(resource, limit);
  if (fault != nullptr && result == 0) {
    limit->rlim_cur =
        fault->soft_limit < 0 ? RLIM_INFINITY : static_cast<rlim_t>(fault->soft_limit);
  }
  return result;
}

}  // namespace

int __wrap_getrlimit64(int resource, struct rlimit* limit) {
  return GetLimit(&__real_getrlimit64, resource, limit);
}

ssize_t __wrap_getrandom(void* bytes, size_t count, unsigned int flags) {
  return Faulted(SystemCall::kGetrandom, kAnyKey,
                 [&] { return __real_getrandom(bytes, count, flags); });
}

ssize_t __wrap_readlink(const char* name, char* target, size_t room) {
  return Faulted(SystemCall::kReadlink, kAnyKey,
                 [&] { return __real_readlink(name, target, room); });
}

int __wrap_sigtimedwait(const sigset_t* set, siginfo_t* info, const struct timespec* timeout) {
  return Faulted(SystemCall::kSigtimedwait, kAnyKey,
                 [&] { return __real_sigtimedwait(set, info, timeout); });
}

int __wrap_tcsetattr(int terminal, int when, const struct termios* modes) {
  return Faulted(SystemCall::kTcsetattr, when,
                 [&] { return __real_tcsetattr(terminal, when, modes); });
}

int __wrap_tcgetattr(int terminal, struct termios* modes) {
  return Faulted(SystemCall::kTcgetattr, kAnyKey,
                 [&] { return __real_tcgetattr(terminal, modes); });
}

int __wrap_pthread_sigmask(int how, const sigset_t* set, sigset_t* before) {
  return Faulted(SystemCall::kPthreadSigmask, how,
                 [&] { return __real_pthread_sigmask(how, set, before); });
}

int __wrap_clock_gettime(clockid_t clock, struct timespec* now) {
  return Faulted(SystemCall::kClockGettime, static_cast<int>(clock),
                 [&] { return __real_clock_gettime(clock, now); });
}

#if defined(VESK_COVERAGE)
[[noreturn]] void __real__exit(int status);

[[noreturn]] void __wrap__exit(int status) {
  vesk::coverage::WriteCountsNow();
  __real__exit(status);
}
#endif

}  // extern "C"
