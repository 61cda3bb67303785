// ReadFile and WriteFile, stood in for with POSIX descriptors.
//
// A transfer is a run of pieces, one system call each, of at most 2^30
// bytes (Linux itself moves at most 0x7ffff000 a call). MovePieces is the
// one loop of both directions, and the one place that says what a piece's
// result means:
//   - A regular file is read and written on to the whole count, also after
//     a piece cut short or interrupted by a signal (a local file system never
//     is, network and FUSE ones can be), as ReadFile and WriteFile finish
//     such a transfer. It stops at its end, or where the system refuses the
//     rest with its reason (ENOSPC, EFBIG, EFAULT).
//   - A write to a pipe, FIFO, terminal or device goes on after a piece cut
//     short, as WriteFile on a pipe does: the system cuts a pipe write short
//     at any signal of the host's, SA_RESTART or not. A read from one stops
//     at the first piece that does not come back whole, as ReadFile on a
//     pipe gives what is there.
//   - On a pipe, FIFO, terminal or device a piece that a signal interrupted
//     before any byte (a handler without SA_RESTART: with one the system
//     restarts it) ends the transfer: a host's signal ends a wait.
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "diagnostics/coverage.h"
#include "platform/posix/error_number.h"
#include "platform/posix/handle_table.h"
#include "platform/posix/robust_calls.h"
#include "platform/posix/size_limit.h"
#include "platform/system.h"

namespace vesk::platform {

namespace {

constexpr std::uint32_t kLargestPiece = std::uint32_t{1} << 30;

enum class Direction { kRead, kWrite };

// A transfer that ended with the system's refusal of a piece, done bytes
// after its start; errno holds the reason.
TransferOutcome Refused(Direction direction, const posix::OpenHandle& open, std::uint32_t done,
                        std::uint32_t hosts_code, std::uint32_t* moved) {
  const int reason = errno;
  if (reason == EINTR) {
    // Only a pipe, FIFO, terminal or device comes here. What moved before
    // the signal stays moved, and is a transfer like any other.
    *moved = done;
    return done > 0 ? Succeeded(hosts_code, TransferOutcome::kDone) : TransferOutcome::kRefused;
  }
  if (reason != EFAULT) {
    *moved = done;
    return TransferOutcome::kRefused;
  }
  if (direction == Direction::kRead && open.regular_file && done > 0) {
    // Memory that stops being writable part of the way: ReadFile refuses
    // the whole read and leaves the file pointer, so this does too.
    lseek(open.descriptor, -static_cast<off_t>(done), SEEK_CUR);
    done = 0;
  }
  *moved = done;
  return posix::FailedFor(reason, TransferOutcome::kMemoryRefused);
}

// The direction is a template argument and the loop inline: each direction
// is its own function, which the compiler folds into its callers, so that
// no call of ours runs behind the system call (without either, GCC leaves
// the write's loop a call of its own, taking the direction along).
template <Direction direction>
inline TransferOutcome MovePieces(const posix::OpenHandle& open, char* bytes, std::uint32_t count,
                                  std::uint32_t* moved) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  char* at = bytes;
  std::uint32_t left = count;
  // A count of 0 asks the system too: it refuses a handle without the
  // access whatever the count, as ReadFile and WriteFile do.
  for (;;) {
    VESK_BOUNDARY(left == kLargestPiece);
    VESK_BOUNDARY(left == kLargestPiece + 1);
    const std::uint32_t piece = left < kLargestPiece ? left : kLargestPiece;
    const ssize_t result = direction == Direction::kRead ? read(open.descriptor, at, piece)
                                                         : write(open.descriptor, at, piece);
    if (result < 0) {
      if (errno == EINTR && open.regular_file) {
        RestoreErrorCode(hosts_code);  // a success from here on leaves the host's
        continue;
      }
      return Refused(direction, open, count - left, hosts_code, moved);
    }
    at += result;
    left -= static_cast<std::uint32_t>(result);
    VESK_BOUNDARY(static_cast<std::uint32_t>(result) == kLargestPiece);
    // All of it; the end of a file, or a file that takes no more; or what a
    // pipe, FIFO, terminal or device had at hand: with bytes left, only a
    // piece of the largest size came back whole.
    if (left == 0 || result == 0 ||
        (direction == Direction::kRead && !open.regular_file &&
         static_cast<std::uint32_t>(result) != kLargestPiece)) {
      break;
    }
  }
  *moved = count - left;
  return TransferOutcome::kDone;
}

// Writing to a pipe whose reader is gone raises SIGPIPE, whose default ends
// the host; WriteFile reports a broken pipe instead. So the signal is held
// back for a write to anything but a regular file and taken back when the
// write raised it. One that was pending or held back before is the host's
// own and stays.
sigset_t BrokenPipeAlone() {
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  return broken_pipe;
}

// A write to anything but a regular file, with the signal held back. Out of
// line, as the write under a size limit is: the write hosts make most, to a
// regular file under no limit, carries neither.
[[gnu::noinline]] TransferOutcome WriteHoldingBrokenPipe(const posix::OpenHandle& open, char* bytes,
                                                         std::uint32_t count,
                                                         std::uint32_t* moved) {
  const sigset_t broken_pipe = BrokenPipeAlone();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &broken_pipe, &before);
  sigset_t pending;
  sigpending(&pending);
  const bool hosts_own = sigismember(&before, SIGPIPE) == 1 || sigismember(&pending, SIGPIPE) == 1;
  const TransferOutcome outcome = MovePieces<Direction::kWrite>(open, bytes, count, moved);
  const std::uint32_t reason = CurrentErrorCode();
  if (!hosts_own) {
    const struct timespec no_wait = {};
    posix::RetriedAfterSignals([&] { return sigtimedwait(&broken_pipe, nullptr, &no_wait); });
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  RestoreErrorCode(reason);
  return outcome;
}

// Never past the file-size limit, whose signal would end the host: only
// what fits below it is written, and a write stopped there says so. (A
// regular file's write that moved all it was allowed is done: one the
// system refused moved less.)
[[gnu::noinline]] TransferOutcome WriteUnderSizeLimit(const posix::OpenHandle& open, char* bytes,
                                                      std::uint32_t count, rlim_t limit,
                                                      std::uint32_t* moved) {
  const std::uint32_t allowed = posix::RoomUnderSizeLimit(open.descriptor, count, limit);
  const TransferOutcome outcome = MovePieces<Direction::kWrite>(open, bytes, allowed, moved);
  if (allowed < count && *moved == allowed) {
    return posix::FailedFor(EFBIG, TransferOutcome::kRefused);
  }
  return outcome;
}

}  // namespace

TransferOutcome ReadSystemFile(Handle handle, void* destination, std::uint32_t count,
                               std::uint32_t* moved) {
  const posix::OpenHandle* open = posix::FindOpenHandleOrRefuse(handle);
  if (open == nullptr) {
    *moved = 0;
    return TransferOutcome::kRefused;
  }
  return MovePieces<Direction::kRead>(*open, static_cast<char*>(destination), count, moved);
}

// The system is asked to write the byte first (getrandom of one byte),
// which says EFAULT where a store would fault. Any other refusal tells
// nothing of the memory (a kernel before Linux 3.17 has no getrandom), and
// the NUL is stored as ever.
bool StoreNulIfWritable(char* address) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  if (getrandom(address, 1, GRND_NONBLOCK) < 0) {
    if (errno == EFAULT) {
      return false;
    }
    RestoreErrorCode(hosts_code);
  }
  *address = '\0';
  return true;
}

TransferOutcome WriteSystemFile(Handle handle, const void* source, std::uint32_t count,
                                std::uint32_t* moved) {
  // Asked first, so that nothing of the handle's is kept across that call.
  const rlim_t size_limit = posix::SizeLimitInForce();
  const posix::OpenHandle* open = posix::FindOpenHandleOrRefuse(handle);
  if (open == nullptr) {
    *moved = 0;
    return TransferOutcome::kRefused;
  }
  // The system only reads the bytes of a write: one type of a transfer's
  // bytes serves both directions.
  auto* bytes = const_cast<char*>(static_cast<const char*>(source));
  if (!open->regular_file) {
    return WriteHoldingBrokenPipe(*open, bytes, count, moved);
  }
  if (size_limit != RLIM_INFINITY) {
    return WriteUnderSizeLimit(*open, bytes, count, size_limit, moved);
  }
  return MovePieces<Direction::kWrite>(*open, bytes, count, moved);
}

}  // namespace vesk::platform
