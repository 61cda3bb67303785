// ReadFile and WriteFile, stood in for with POSIX descriptors.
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

std::uint32_t FirstPiece(std::uint32_t count) {
  return count < kLargestSingleTransfer ? count : kLargestSingleTransfer;
}

TransferOutcome Failure(std::uint32_t moved_so_far, std::uint32_t* moved) {
  *moved = moved_so_far;
  return errno == EFAULT ? TransferOutcome::kMemoryRefused : TransferOutcome::kRefused;
}

// A regular file gives the whole count unless its end comes first: the
// system may move less per call than asked. The first call is made by the
// caller, whose result this takes: nearly every read ends with it, and
// after a system call the less runs before returning, the better. A call
// that succeeds leaves errno alone, so the host's is not even looked at.
[[gnu::noinline]] TransferOutcome FinishRegularRead(int descriptor, char* bytes,
                                                    std::uint32_t count, ssize_t result,
                                                    std::uint32_t* moved) {
  std::uint32_t total = 0;
  for (;;) {
    if (result > 0) {
      total += static_cast<std::uint32_t>(result);
    } else if (result == 0) {
      break;
    } else if (errno == EFAULT && total > 0) {
      // Memory that stops being writable part of the way: ReadFile refuses
      // the whole read and leaves the file pointer, so this does too.
      lseek(descriptor, -static_cast<off_t>(total), SEEK_CUR);
      errno = EFAULT;
      return Failure(0, moved);
    } else {
      return Failure(total, moved);
    }
    if (total == count) {
      break;
    }
    result = posix::RobustRead(descriptor, bytes + total, FirstPiece(count - total));
  }
  *moved = total;
  return TransferOutcome::kDone;
}

// Never past the file-size limit, which would end the process. A short
// write means the limit or a full disk: what landed is the answer, and
// another try would only be refused. As for reads, the caller made the
// first call, with as much as the limit allows.
[[gnu::noinline]] TransferOutcome FinishRegularWrite(int descriptor, const char* bytes,
                                                     std::uint32_t count, std::uint32_t allowed,
                                                     ssize_t result, std::uint32_t* moved) {
  std::uint32_t total = 0;
  for (;;) {
    const std::uint32_t piece = FirstPiece(allowed - total);
    if (result == static_cast<ssize_t>(piece)) {
      total += piece;
    } else if (result > 0) {
      // Short of the piece: the disk is full (the size limit was asked).
      *moved = total + static_cast<std::uint32_t>(result);
      return posix::FailedFor(ENOSPC, TransferOutcome::kRefused);
    } else {
      return Failure(total, moved);
    }
    if (total == allowed) {
      break;
    }
    result = posix::RobustWrite(descriptor, bytes + total, FirstPiece(allowed - total));
  }
  *moved = total;
  return total == count ? TransferOutcome::kDone
                        : posix::FailedFor(EFBIG, TransferOutcome::kRefused);
}

// A pipe, a FIFO or a terminal gives what one read brings, as ReadFile on a
// pipe does, and a signal of the host's ends the wait for it.
TransferOutcome ReadOneCall(int descriptor, char* bytes, std::uint32_t count,
                            std::uint32_t* moved) {
  const ssize_t result = read(descriptor, bytes, FirstPiece(count));
  if (result < 0) {
    return Failure(0, moved);
  }
  *moved = static_cast<std::uint32_t>(result);
  return TransferOutcome::kDone;
}

// Writing to a pipe whose reader is gone raises SIGPIPE, which ends a host
// that did not ask for it; WriteFile reports a broken pipe instead. The
// signal is held back for this one call, and taken away again when this
// write raised it.
TransferOutcome WriteOneCall(int descriptor, const char* bytes, std::uint32_t count,
                             std::uint32_t* moved) {
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &broken_pipe, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool held_already =
      sigismember(&previous, SIGPIPE) == 1 || sigismember(&pending, SIGPIPE) == 1;
  const ssize_t result = write(descriptor, bytes, FirstPiece(count));
  const int error = errno;
  if (result < 0 && error == EPIPE && !held_already) {
    const struct timespec no_wait = {};
    sigtimedwait(&broken_pipe, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  if (result < 0) {
    return Failure(0, moved);
  }
  *moved = static_cast<std::uint32_t>(result);
  // Less than asked from a pipe: a signal came in between.
  return *moved == count ? TransferOutcome::kDone
                         : posix::FailedFor(EINTR, TransferOutcome::kRefused);
}

// Every read but the one of nearly all: a count of 0 or more than one call
// moves, a handle that is not open.
[[gnu::noinline]] TransferOutcome ReadAnyOtherWay(Handle handle, char* bytes, std::uint32_t count,
                                                  std::uint32_t* moved) {
  const posix::OpenHandle* open = posix::FindOpenHandle(handle);
  if (open == nullptr) {
    *moved = 0;
    return posix::FailedFor(EBADF, TransferOutcome::kRefused);
  }
  // A read of 0 bytes asks nothing of the system, and the end of a file is
  // a success, as on Windows.
  if (count == 0) {
    *moved = 0;
    return TransferOutcome::kDone;
  }
  if (!open->regular_file) {
    return ReadOneCall(open->descriptor, bytes, count, moved);
  }
  return FinishRegularRead(open->descriptor, bytes, count,
                           posix::RobustRead(open->descriptor, bytes, FirstPiece(count)), moved);
}

// The same for writes, also every write while a size limit is in force.
[[gnu::noinline]] TransferOutcome WriteAnyOtherWay(Handle handle, const char* bytes,
                                                   std::uint32_t count, rlim_t size_limit,
                                                   std::uint32_t* moved) {
  *moved = 0;
  const posix::OpenHandle* open = posix::FindOpenHandle(handle);
  if (open == nullptr) {
    return posix::FailedFor(EBADF, TransferOutcome::kRefused);
  }
  if (count == 0) {
    return TransferOutcome::kDone;
  }
  if (!open->regular_file) {
    return WriteOneCall(open->descriptor, bytes, count, moved);
  }
  const std::uint32_t allowed = posix::RoomUnderSizeLimit(open->descriptor, count, size_limit);
  if (allowed == 0) {
    return posix::FailedFor(EFBIG, TransferOutcome::kRefused);
  }
  return FinishRegularWrite(open->descriptor, bytes, count, allowed,
                            posix::RobustWrite(open->descriptor, bytes, FirstPiece(allowed)),
                            moved);
}

// The rest of a read whose first call, made in line, moved less than asked,
// its record found again from the handle: keeping it across the first call
// would cost the fast path more than finding it here. That call is the same
// for every kind of file; a pipe, a FIFO or a terminal gives what it
// brought, as ReadOneCall does, a regular file is read on to the count.
[[gnu::noinline]] TransferOutcome FinishFirstRead(Handle handle, char* bytes, std::uint32_t count,
                                                  ssize_t result, std::uint32_t* moved) {
  const posix::OpenHandle* open = posix::FindOpenHandle(handle);
  if (!open->regular_file) {
    if (result < 0) {
      return Failure(0, moved);
    }
    *moved = static_cast<std::uint32_t>(result);
    return TransferOutcome::kDone;
  }
  return FinishRegularRead(open->descriptor, bytes, count,
                           posix::RobustRead(open->descriptor, bytes, count, result), moved);
}

// The same for a write to a regular file.
[[gnu::noinline]] TransferOutcome FinishFirstWrite(Handle handle, const char* bytes,
                                                   std::uint32_t count, ssize_t result,
                                                   std::uint32_t* moved) {
  const int descriptor = posix::FindOpenHandle(handle)->descriptor;
  return FinishRegularWrite(descriptor, bytes, count, count,
                            posix::RobustWrite(descriptor, bytes, count, result), moved);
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

// Both keep to the one system call of nearly every transfer and hand every
// other case on whole; after the call, only the handle and what the call was
// given are looked at again, so the exports keep little across it.
TransferOutcome ReadSystemFile(Handle handle, void* destination, std::uint32_t count,
                               std::uint32_t* moved) {
  auto* bytes = static_cast<char*>(destination);
  const posix::OpenHandle* open = posix::FindOpenHandle(handle);
  if (open == nullptr || !OneCallCount(count)) {
    return ReadAnyOtherWay(handle, bytes, count, moved);
  }
  const ssize_t result = read(open->descriptor, bytes, count);
  if (MovedItAll(result, count)) {
    *moved = count;
    return TransferOutcome::kDone;
  }
  return FinishFirstRead(handle, bytes, count, result, moved);
}

TransferOutcome WriteSystemFile(Handle handle, const void* source, std::uint32_t count,
                                std::uint32_t* moved) {
  const auto* bytes = static_cast<const char*>(source);
  // The limit is asked first, so that nothing of the handle's has to be
  // kept across that call.
  const rlim_t size_limit = posix::SizeLimitInForce();
  if (size_limit != RLIM_INFINITY) {
    return WriteAnyOtherWay(handle, bytes, count, size_limit, moved);
  }
  // A pipe's write needs SIGPIPE held off first: only regular files here.
  const posix::OpenHandle* open = posix::FindOpenHandle(handle);
  if (open == nullptr || !open->regular_file || !OneCallCount(count)) {
    return WriteAnyOtherWay(handle, bytes, count, size_limit, moved);
  }
  const ssize_t result = write(open->descriptor, bytes, count);
  if (MovedItAll(result, count)) {
    *moved = count;
    return TransferOutcome::kDone;
  }
  return FinishFirstWrite(handle, bytes, count, result, moved);
}

}  // namespace vesk::platform
