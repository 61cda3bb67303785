// The system calls the layer makes again when a signal interrupted them
// (EINTR), all in one place. Not among them: close, which on Linux frees the
// descriptor either way (made again it could close one reused meanwhile),
// and the reads and writes of pipes, FIFOs and terminals that transfers
// make, where a host's signal ends the wait, as ReadFile's caller expects.
#ifndef VESK_PLATFORM_POSIX_ROBUST_CALLS_H
#define VESK_PLATFORM_POSIX_ROBUST_CALLS_H

#include <fcntl.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace vesk::platform::posix {

// The result of call(), made again as long as it fails for EINTR, given
// the result of its first call (which a caller may have made in line). A
// failure leaves errno; a success after EINTR leaves EINTR.
template <typename Call, typename Result>
Result RetriedAfterSignals(Call call, Result result) {
  while (result < 0 && errno == EINTR) {
    result = call();
  }
  return result;
}

template <typename Call>
auto RetriedAfterSignals(Call call) {
  return RetriedAfterSignals(call, call());
}

inline int RobustOpen(const char* name, int flags, mode_t mode) {
  return RetriedAfterSignals([&] { return open(name, flags, mode); });
}

// first_result: what a first read or write with the same arguments gave.
inline ssize_t RobustRead(int descriptor, void* bytes, size_t count, ssize_t first_result) {
  return RetriedAfterSignals([&] { return read(descriptor, bytes, count); }, first_result);
}

inline ssize_t RobustRead(int descriptor, void* bytes, size_t count) {
  return RobustRead(descriptor, bytes, count, read(descriptor, bytes, count));
}

inline ssize_t RobustWrite(int descriptor, const void* bytes, size_t count, ssize_t first_result) {
  return RetriedAfterSignals([&] { return write(descriptor, bytes, count); }, first_result);
}

inline ssize_t RobustWrite(int descriptor, const void* bytes, size_t count) {
  return RobustWrite(descriptor, bytes, count, write(descriptor, bytes, count));
}

inline int RobustFtruncate(int descriptor, off_t length) {
  return RetriedAfterSignals([&] { return ftruncate(descriptor, length); });
}

// TCSAFLUSH waits for the output to drain, a wait a signal can end.
inline int RobustTcsetattr(int terminal, int when, const struct termios* modes) {
  return RetriedAfterSignals([&] { return tcsetattr(terminal, when, modes); });
}

// F_OFD_SETLK, F_OFD_GETLK and the like.
inline int RobustLockCall(int descriptor, int command, struct flock* lock) {
  return RetriedAfterSignals([&] { return fcntl(descriptor, command, lock); });
}

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_ROBUST_CALLS_H
