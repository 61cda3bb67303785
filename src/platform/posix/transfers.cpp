// ReadFile and WriteFile, stood in for with POSIX descriptors.
#include "platform/posix/transfers.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/error_number.h"
#include "platform/posix/handle_table.h"
#include "platform/posix/robust_calls.h"
#include "platform/posix/size_limit.h"
#include "platform/system.h"

namespace vesk::platform {

namespace {

// The most one call of Vesk's moves; larger counts go in pieces of it
// (Linux itself moves at most 0x7ffff000 bytes a call).
constexpr std::uint32_t kLargestSingleTransfer = 0x40000000u;

std::uint32_t PieceOf(std::uint32_t count) {
  return count < kLargestSingleTransfer ? count : kLargestSingleTransfer;
}

TransferOutcome Failure(std::uint32_t moved_so_far, std::uint32_t* moved) {
  *moved = moved_so_far;
  return errno == EFAULT ? TransferOutcome::kMemoryRefused : TransferOutcome::kRefused;
}

enum class Direction { kRead, kWrite };

// One transfer as the system is asked for it: count bytes at bytes, in one
// direction, on one kind of file.
struct Transfer {
  Direction direction;
  int descriptor;
  bool regular_file;
  char* bytes;
  std::uint32_t count;
};

Transfer TransferOf(Direction direction, const posix::OpenHandle& open, char* bytes,
                    std::uint32_t count) {
  return Transfer{direction, open.descriptor, open.regular_file, bytes, count};
}

// One system call for the piece of piece bytes behind the first done.
ssize_t MovePiece(const Transfer& transfer, std::uint32_t done, std::uint32_t piece) {
  char* const at = transfer.bytes + done;
  return transfer.direction == Direction::kRead ? read(transfer.descriptor, at, piece)
                                                : write(transfer.descriptor, at, piece);
}

// Whether a piece that moved result bytes of piece lets the transfer go on.
// A regular file is read and written on to the whole count: a piece cut
// short (by a signal on a file system that lets one in, network or FUSE
// ones) is followed by the rest, and the system itself says why a transfer
// stops (the end of the file, ENOSPC, EFBIG). Anything else goes on while
// each piece comes back whole: a pipe, FIFO or terminal gives or takes less
// than asked only when it has no more at hand or a host's signal ended the
// wait, and the transfer ends there, as ReadFile on a pipe gives what is
// there.
bool GoesOn(const Transfer& transfer, ssize_t result, std::uint32_t piece) {
  return transfer.regular_file ? result > 0 : result == static_cast<ssize_t>(piece);
}

// The transfer from its first call on, result being what that call gave.
// A regular file's calls are made again after a signal (local file systems
// are never interrupted, network and FUSE ones can be); those of a pipe, a
// FIFO, a terminal or a device are not: there a host's signal ends the
// wait, as ReadFile's caller expects, and what moved before it stays moved.
TransferOutcome Finish(const Transfer& transfer, ssize_t result, std::uint32_t* moved) {
  std::uint32_t done = 0;
  std::uint32_t piece = PieceOf(transfer.count);
  for (;;) {
    if (transfer.regular_file) {
      result = posix::RetriedAfterSignals([&] { return MovePiece(transfer, done, piece); }, result);
    }
    if (result < 0) {
      break;
    }
    done += static_cast<std::uint32_t>(result);
    if (done == transfer.count || !GoesOn(transfer, result, piece)) {
      *moved = done;
      return TransferOutcome::kDone;
    }
    piece = PieceOf(transfer.count - done);
    result = MovePiece(transfer, done, piece);
  }
  if (errno == EFAULT && done > 0 && transfer.regular_file &&
      transfer.direction == Direction::kRead) {
    // Memory that stops being writable part of the way: ReadFile refuses
    // the whole read and leaves the file pointer, so this does too.
    lseek(transfer.descriptor, -static_cast<off_t>(done), SEEK_CUR);
    errno = EFAULT;
    return Failure(0, moved);
  }
  return Failure(done, moved);
}

TransferOutcome Start(const Transfer& transfer, std::uint32_t* moved) {
  return Finish(transfer, MovePiece(transfer, 0, PieceOf(transfer.count)), moved);
}

// Writing to a pipe whose reader is gone raises SIGPIPE, which ends a host
// that did not ask for it; WriteFile reports a broken pipe instead. The
// signal is held back for the write, and taken away again when the write
// raised it.
TransferOutcome StartWithBrokenPipeHeld(const Transfer& transfer, std::uint32_t* moved) {
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &broken_pipe, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool held_already =
      sigismember(&previous, SIGPIPE) == 1 || sigismember(&pending, SIGPIPE) == 1;
  const TransferOutcome outcome = Start(transfer, moved);
  const int error = errno;
  if (outcome != TransferOutcome::kDone && error == EPIPE && !held_already) {
    const struct timespec no_wait = {};
    sigtimedwait(&broken_pipe, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return outcome;
}

// Every transfer but the one of nearly all: a count of 0 or more than one
// call moves, a handle that is not open, a write to anything but a regular
// file or while a size limit is in force. Out of line, it saves a read 6
// instructions on x86-64 and 2 on i386, a write 20 and 24.
[[gnu::noinline]] TransferOutcome TransferAnyOtherWay(Direction direction, Handle handle,
                                                      char* bytes, std::uint32_t count,
                                                      rlim_t size_limit, std::uint32_t* moved) {
  *moved = 0;
  const posix::OpenHandle* open = posix::FindOpenHandle(handle);
  if (open == nullptr) {
    return posix::FailedFor(EBADF, TransferOutcome::kRefused);
  }
  // A transfer of 0 bytes asks nothing of the system, and the end of a
  // file is a success, as on Windows.
  if (count == 0) {
    return TransferOutcome::kDone;
  }
  Transfer transfer = TransferOf(direction, *open, bytes, count);
  if (direction == Direction::kRead) {
    return Start(transfer, moved);
  }
  if (!open->regular_file) {
    return StartWithBrokenPipeHeld(transfer, moved);
  }
  // Never past the file-size limit, which would end the process.
  transfer.count = posix::RoomUnderSizeLimit(open->descriptor, count, size_limit);
  if (transfer.count == 0) {
    return posix::FailedFor(EFBIG, TransferOutcome::kRefused);
  }
  const TransferOutcome outcome = Start(transfer, moved);
  return outcome == TransferOutcome::kDone && *moved == transfer.count && transfer.count < count
             ? posix::FailedFor(EFBIG, TransferOutcome::kRefused)
             : outcome;
}

// Whether a call given count bytes (1 to 2^30 - 1) moved them all. It gave
// -1 or 0 to count, so the low 32 bits tell, and the compiler need not keep
// a 64-bit copy of count across the call.
bool MovedItAll(ssize_t result, std::uint32_t count) {
  return static_cast<std::uint32_t>(result) == count;
}

// Whether a count is one of nearly all transfers: from 1 up to what one
// call moves.
bool OneCallCount(std::uint32_t count) {
  return count - 1 < kLargestSingleTransfer - 1;
}

}  // namespace

namespace posix {

// The rest of a transfer whose first call, made in line, moved less than
// asked, its record found again from the handle: keeping it across the
// first call would cost the fast path more than finding it here. One
// function a direction, so that the fast path passes no more than the
// first call's own arguments and result. Out of line, they save a read 6
// instructions on x86-64 and 10 on i386, a write 8 and 7.
[[gnu::noinline]] TransferOutcome FinishFirstRead(Handle handle, char* bytes, std::uint32_t count,
                                                  ssize_t result, std::uint32_t* moved) {
  return Finish(TransferOf(Direction::kRead, *FindOpenHandle(handle), bytes, count), result, moved);
}

[[gnu::noinline]] TransferOutcome FinishFirstWrite(Handle handle, char* bytes, std::uint32_t count,
                                                   ssize_t result, std::uint32_t* moved) {
  return Finish(TransferOf(Direction::kWrite, *FindOpenHandle(handle), bytes, count), result,
                moved);
}

}  // namespace posix

// Both keep to the one system call of nearly every transfer and hand every
// other case on whole; after the call, only the handle and what the call was
// given are looked at again, so the exports keep little across it.
TransferOutcome ReadSystemFile(Handle handle, void* destination, std::uint32_t count,
                               std::uint32_t* moved) {
  auto* bytes = static_cast<char*>(destination);
  const posix::OpenHandle* open = posix::FindOpenHandle(handle);
  if (open == nullptr || !OneCallCount(count)) {
    return TransferAnyOtherWay(Direction::kRead, handle, bytes, count, RLIM_INFINITY, moved);
  }
  const ssize_t result = read(open->descriptor, bytes, count);
  if (MovedItAll(result, count)) {
    *moved = count;
    return TransferOutcome::kDone;
  }
  return posix::FinishFirstRead(handle, bytes, count, result, moved);
}

TransferOutcome WriteSystemFile(Handle handle, const void* source, std::uint32_t count,
                                std::uint32_t* moved) {
  // The system only reads the bytes of a write: the one type of a transfer's
  // bytes serves both directions.
  auto* bytes = const_cast<char*>(static_cast<const char*>(source));
  // The limit is asked first, so that nothing of the handle's has to be
  // kept across that call.
  const rlim_t size_limit = posix::SizeLimitInForce();
  if (size_limit != RLIM_INFINITY) {
    return TransferAnyOtherWay(Direction::kWrite, handle, bytes, count, size_limit, moved);
  }
  // A pipe's write needs SIGPIPE held off first: only regular files here.
  const posix::OpenHandle* open = posix::FindOpenHandle(handle);
  if (open == nullptr || !open->regular_file || !OneCallCount(count)) {
    return TransferAnyOtherWay(Direction::kWrite, handle, bytes, count, RLIM_INFINITY, moved);
  }
  const ssize_t result = write(open->descriptor, bytes, count);
  if (MovedItAll(result, count)) {
    *moved = count;
    return TransferOutcome::kDone;
  }
  return posix::FinishFirstWrite(handle, bytes, count, result, moved);
}

}  // namespace vesk::platform
