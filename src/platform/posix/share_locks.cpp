#include "platform/posix/share_locks.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/system.h"

namespace vesk::platform::posix {

namespace {

// Each open marks what it does and what it refuses others by locking bytes
// in four ranges far above any real file contents; record locks are
// advisory on Linux, so the file's data stays as accessible as ever.
enum MarkClass : int { kReads = 0, kWrites = 1, kRefusesReaders = 2, kRefusesWriters = 3 };

constexpr off_t kMarkBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
constexpr off_t kMarkRangeLength = off_t{1} << 20;

off_t MarkRangeStart(MarkClass mark) {
  return kMarkBase + mark * kMarkRangeLength;
}

enum class LockOutcome { kTaken, kConflict, kUnsupported };

LockOutcome SetLock(int descriptor, short type, off_t start, off_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  while (fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) {
      continue;
    }
    return errno == EAGAIN || errno == EACCES ? LockOutcome::kConflict : LockOutcome::kUnsupported;
  }
  return LockOutcome::kTaken;
}

// A readable description shares one read lock with every other reader of
// the mark. A lock's type must match the description's access, so a
// write-only one takes a write lock on a byte of the range nobody holds.
LockOutcome PlaceMark(int descriptor, bool readable, MarkClass mark) {
  const off_t start = MarkRangeStart(mark);
  if (readable) {
    return SetLock(descriptor, F_RDLCK, start, 1);
  }
  for (off_t byte = 1; byte < kMarkRangeLength; ++byte) {
    const LockOutcome outcome = SetLock(descriptor, F_WRLCK, start + byte, 1);
    if (outcome != LockOutcome::kConflict) {
      return outcome;
    }
  }
  return LockOutcome::kConflict;
}

// Locks of the asking description never conflict with themselves, so this
// sees the marks of every other open of the file and only those.
bool OthersHoldMark(int descriptor, MarkClass mark) {
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = MarkRangeStart(mark);
  probe.l_len = kMarkRangeLength;
  if (fcntl(descriptor, F_OFD_GETLK, &probe) != 0) {
    return false;
  }
  return probe.l_type != F_UNLCK;
}

}  // namespace

bool ClaimSharing(int descriptor, std::uint32_t access, std::uint32_t sharing) {
  const bool reads = (access & kGenericRead) != 0;
  const bool writes = (access & kGenericWrite) != 0;
  const bool refuses_readers = (sharing & kShareRead) == 0;
  const bool refuses_writers = (sharing & kShareWrite) == 0;

  // Marks first, checks second: of two opens racing each other, at least one
  // sees the other's marks, so both can fail but never both succeed.
  const struct {
    bool wanted;
    MarkClass mark;
  } marks[] = {{reads, kReads},
               {writes, kWrites},
               {refuses_readers, kRefusesReaders},
               {refuses_writers, kRefusesWriters}};
  for (const auto& entry : marks) {
    if (!entry.wanted) {
      continue;
    }
    const LockOutcome outcome = PlaceMark(descriptor, reads, entry.mark);
    if (outcome == LockOutcome::kUnsupported) {
      return true;
    }
    if (outcome == LockOutcome::kConflict) {
      return false;
    }
  }
  return !((reads && OthersHoldMark(descriptor, kRefusesReaders)) ||
           (writes && OthersHoldMark(descriptor, kRefusesWriters)) ||
           (refuses_readers && OthersHoldMark(descriptor, kReads)) ||
           (refuses_writers && OthersHoldMark(descriptor, kWrites)));
}

}  // namespace vesk::platform::posix
