// Windows sharing emulated with open-file-description locks.
//
// The protocol. Every open of a regular file marks what it does (reads,
// writes) and what it refuses others (readers, writers) by locking bytes in
// ranges far above any real contents; record locks are advisory, so the
// data stays as reachable as ever, and the marks go away with the open file
// description, also when a process dies. An open is allowed when no other
// open's mark forbids it and none of its own forbids another's. Its parts,
// what each guarantees, and the test that shows it (tests/platform/):
//
// - The gate byte. An open holds it while it looks at the marks and places
//   its own, exclusively when it may write, shared when it only reads (two
//   opens that only read never conflict). So conflicting opens decide one
//   after the other, as Windows decides them: a refused open never makes a
//   legal one fail, and two forbidden opens are never both granted
//   (RacingOpensAcrossProcessesRefuseOnlyWhatIsHeld).
// - The give-up after 2 s. A gate taken for longer is no open in progress
//   (a peer stopped half way, by Ctrl-Z or a debugger): the open goes on
//   without it, so no open waits more than about 2 s, and the marks alone
//   still keep conflicting opens apart (AnOpenWaitsForAHeldGateAndThenGoesOn).
// - The tentative mark, placed before an open looks at the others'. Of two
//   opens that look at the same time (without the gate), the later one to
//   look sees the earlier one's mark, so both are never allowed.
// - The held mark, placed once an open is allowed, before its tentative one
//   comes off, so that an open looking in between sees one of them. Only a
//   held mark refuses an open: a tentative one may belong to an open that is
//   about to be refused itself.
// - The retry with pauses. Two opens that meet only each other's tentative
//   marks both step back and try again after pauses of their own, so that
//   one of them gets through; one that still meets them after 200 tries is
//   refused, so no open waits long.
// - A lock of any other kind where a mark or the gate would go (a program's
//   record lock over the whole file, the host's own included) is no open of
//   ours: it refuses the open at once, rather than be waited for
//   (ARecordLockOnTheWholeFileRefusesEveryOpenWithoutWaiting).
#include "platform/posix/share_locks.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "diagnostics/coverage.h"
#include "platform/posix/elapsed_time.h"
#include "platform/posix/robust_calls.h"
#include "platform/system.h"

namespace vesk::platform::posix {

namespace {

// Every class of mark has two ranges, one for each stage.
enum MarkClass : int { kReads = 0, kWrites = 1, kRefusesReaders = 2, kRefusesWriters = 3 };
enum MarkStage : int { kTentative = 0, kHeld = 1 };
// The give-up: a gate is held for a few system calls, though its holder
// may lose the processor meanwhile, so one taken for this long is no open
// in progress.
constexpr std::int64_t kGateWaitNanoseconds = 2000000000;
constexpr long kLongestGatePauseNanoseconds = 1000000L;

// The retry's bound.
constexpr int kMostAttempts = 200;

off_t MarkRangeStart(MarkStage stage, MarkClass mark) {
  return kMarkBase + (stage * kMarkClasses + mark) * kMarkRangeLength;
}

enum class LockOutcome { kTaken, kConflict, kUnsupported };

// A lock of type over length bytes from start (counted from the start of
// the file), as F_OFD_SETLK takes one and F_OFD_GETLK asks about one.
struct flock LockOf(short type, off_t start, off_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

LockOutcome SetLock(int descriptor, short type, off_t start, off_t length) {
  struct flock lock = LockOf(type, start, length);
  if (RobustLockCall(descriptor, F_OFD_SETLK, &lock) != 0) {
    return errno == EAGAIN || errno == EACCES ? LockOutcome::kConflict : LockOutcome::kUnsupported;
  }
  return LockOutcome::kTaken;
}

// The lock that keeps a write lock of one byte from being taken, if any.
bool FindBlockingLock(int descriptor, off_t byte, struct flock* blocking) {
  *blocking = LockOf(F_WRLCK, byte, 1);
  return RobustLockCall(descriptor, F_OFD_GETLK, blocking) == 0 && blocking->l_type != F_UNLCK;
}

// A readable description shares one read lock with every other reader of
// the mark. A lock's type must match the description's access, so a
// write-only one takes a write lock on a byte of the range nobody holds,
// stepping over the one-byte marks of other such opens. A lock of another
// kind in the way (a program's own record lock over the file) is no mark:
// it refuses the open at once.
LockOutcome PlaceMark(int descriptor, bool readable, MarkStage stage, MarkClass mark) {
  const off_t start = MarkRangeStart(stage, mark);
  if (readable) {
    return SetLock(descriptor, F_RDLCK, start, 1);
  }
  // A range taken to its end takes a million other write-only opens of the
  // file, far more than any process may have.
  for (off_t byte = start + 1;
       byte < start + kMarkRangeLength;) {  // GCOVR_EXCL_BR_LINE: a full range
    const LockOutcome outcome = SetLock(descriptor, F_WRLCK, byte, 1);
    if (outcome != LockOutcome::kConflict) {
      return outcome;
    }
    struct flock blocking = {};
    if (!FindBlockingLock(descriptor, byte, &blocking)) {
      continue;  // released in between: try the byte again
    }
    if (blocking.l_pid != -1 || blocking.l_len != 1) {
      return LockOutcome::kConflict;
    }
    byte = blocking.l_start + 1;
  }
  return LockOutcome::kConflict;  // GCOVR_EXCL_LINE: a million write-only opens of one file
}

// Locks of the asking description never conflict with themselves, so this
// sees the marks of every other open of the file and only those.
bool OthersHoldMark(int descriptor, MarkStage stage, MarkClass mark) {
  struct flock probe = LockOf(F_WRLCK, MarkRangeStart(stage, mark), kMarkRangeLength);
  if (RobustLockCall(descriptor, F_OFD_GETLK, &probe) != 0) {
    return false;
  }
  return probe.l_type != F_UNLCK;
}

struct Claim {
  bool reads;
  bool writes;
  bool refuses_readers;
  bool refuses_writers;

  bool Wants(MarkClass mark) const {
    const bool wanted[kMarkClasses] = {reads, writes, refuses_readers, refuses_writers};
    return wanted[mark];
  }
};

// The marks of others, at one stage, that forbid this open or that this
// open forbids.
bool MeetsConflict(int descriptor, const Claim& claim, MarkStage stage) {
  return (claim.reads && OthersHoldMark(descriptor, stage, kRefusesReaders)) ||
         (claim.writes && OthersHoldMark(descriptor, stage, kRefusesWriters)) ||
         (claim.refuses_readers && OthersHoldMark(descriptor, stage, kReads)) ||
         (claim.refuses_writers && OthersHoldMark(descriptor, stage, kWrites));
}

LockOutcome PlaceMarks(int descriptor, const Claim& claim, MarkStage stage) {
  for (int mark = 0; mark < kMarkClasses; ++mark) {
    if (!claim.Wants(static_cast<MarkClass>(mark))) {
      continue;
    }
    const LockOutcome outcome =
        PlaceMark(descriptor, claim.reads, stage, static_cast<MarkClass>(mark));
    if (outcome != LockOutcome::kTaken) {
      return outcome;
    }
  }
  return LockOutcome::kTaken;
}

// The ranges of one stage lie side by side: one call clears them all.
void RemoveMarks(int descriptor, MarkStage stage) {
  SetLock(descriptor, F_UNLCK, MarkRangeStart(stage, kReads), kMarkClasses * kMarkRangeLength);
}

// Conflicting opens never hold the gate together: an open that may write
// takes it exclusively; one that only reads shares it with other such opens
// (a lock's type must match the description's access), and two opens that
// only read never conflict in the opens of the library. Whose lock keeps
// the gate taken tells a peer's open (an open-file-description lock, held
// for microseconds) from a host's own record lock, which is not waited for.
enum class GateOutcome { kTaken, kNotTaken };

bool HostsRecordLockBlocks(int descriptor) {
  struct flock blocking = {};
  return FindBlockingLock(descriptor, kGateByte, &blocking) &&
         (blocking.l_pid != -1 || blocking.l_len != 1);
}

std::int64_t NanosecondsSince(const struct timespec& start) {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return NanosecondsBetween(start, now);
}

GateOutcome TakeGate(int descriptor, bool writable) {
  const short type = writable ? F_WRLCK : F_RDLCK;
  struct timespec start = {};
  clock_gettime(CLOCK_MONOTONIC, &start);
  long pause_nanoseconds = 10000;
  for (;;) {
    const LockOutcome outcome = SetLock(descriptor, type, kGateByte, 1);
    if (outcome == LockOutcome::kTaken) {
      return GateOutcome::kTaken;
    }
    if (outcome == LockOutcome::kUnsupported || HostsRecordLockBlocks(descriptor) ||
        NanosecondsSince(start) > kGateWaitNanoseconds) {
      return GateOutcome::kNotTaken;
    }
    struct timespec pause = {0, pause_nanoseconds};
    nanosleep(&pause, nullptr);
    if (pause_nanoseconds < kLongestGatePauseNanoseconds) {
      pause_nanoseconds *= 2;
    }
  }
}

void ReleaseGate(int descriptor) {
  SetLock(descriptor, F_UNLCK, kGateByte, 1);
}

// A pause of up to about a millisecond, different for each process and
// attempt, so that two opens that stepped back together do not meet again.
void PauseBeforeAttempt(int descriptor, int attempt) {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint32_t mixed = static_cast<std::uint32_t>(now.tv_nsec) ^
                        (static_cast<std::uint32_t>(getpid()) * 2654435761u) ^
                        static_cast<std::uint32_t>(descriptor * 40503 + attempt);
  mixed ^= mixed >> 13;
  mixed *= 0x5bd1e995u;
  mixed ^= mixed >> 15;
  VESK_BOUNDARY(attempt == 190);
  const long ceiling = 50000L + 5000L * (attempt < 190 ? attempt : 190);
  struct timespec pause = {0, static_cast<long>(mixed % static_cast<std::uint32_t>(ceiling))};
  nanosleep(&pause, nullptr);
}

bool ClaimMarks(int descriptor, const Claim& claim) {
  // Tentative marks first, checks second: of two opens racing each other,
  // the later one to look sees the earlier one's marks, so both are never
  // allowed. Only a held mark refuses an open: a tentative one may belong
  // to an open that is about to be refused itself. Tentative marks are
  // looked at before held ones: an open that turns its tentative marks into
  // held ones in between is then seen at one stage or the other.
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    VESK_BOUNDARY(attempt == kMostAttempts - 1);
    const LockOutcome placed = PlaceMarks(descriptor, claim, kTentative);
    if (placed == LockOutcome::kUnsupported) {
      RemoveMarks(descriptor, kTentative);
      return true;
    }
    const bool racing = MeetsConflict(descriptor, claim, kTentative);
    if (placed == LockOutcome::kConflict || MeetsConflict(descriptor, claim, kHeld)) {
      RemoveMarks(descriptor, kTentative);
      return false;
    }
    if (!racing) {
      // Held marks go on before the tentative ones come off, so that an
      // open looking in between always sees one of them.
      const LockOutcome held = PlaceMarks(descriptor, claim, kHeld);
      RemoveMarks(descriptor, kTentative);
      return held != LockOutcome::kConflict;
    }
    RemoveMarks(descriptor, kTentative);
    PauseBeforeAttempt(descriptor, attempt);
  }
  return false;
}

}  // namespace

bool ClaimSharing(int descriptor, std::uint32_t access, std::uint32_t sharing) {
  const Claim claim = {(access & kGenericRead) != 0, (access & kGenericWrite) != 0,
                       (sharing & kShareRead) == 0, (sharing & kShareWrite) == 0};
  const GateOutcome gate = TakeGate(descriptor, claim.writes);
  const bool allowed = ClaimMarks(descriptor, claim);
  if (gate == GateOutcome::kTaken) {
    ReleaseGate(descriptor);
  }
  return allowed;
}

}  // namespace vesk::platform::posix
