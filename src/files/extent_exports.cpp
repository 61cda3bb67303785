// VeskGetSiz, VeskGetPos, VeskSeek, VeskSetEOF.
#include <cstdint>

#include "files/file_table.h"
#include "interface/work_state.h"
#include "number/decimal_text.h"
#include "platform/system.h"
#include "vesk.h"

namespace {

// An empty text is what no size or position renders as, so a host can tell
// "the system could not say" apart from every real value.
void WriteEmptyText() {
  vesk::NumberBuffer[0] = '\0';
}

// For a seek that did not move: the tracked position when there is one,
// else where the system's pointer stands. Out of the way of the seeks that
// move.
[[gnu::noinline, gnu::cold]] void EchoPositionInForce(VeskHandle handle) {
  if (const vesk::FileSlot* slot = vesk::FindSlot(handle)) {
    vesk::SetWorkValueWhole(slot->position);
    vesk::FormatDecimal(vesk::NumberBuffer);
    return;
  }
  bool failed = false;
  vesk::WorkValue.high = 0;
  vesk::WorkValue.low = vesk::platform::SetSystemFilePointer(handle, 0, &vesk::WorkValue.high,
                                                             vesk::platform::kFileCurrent, &failed);
  if (failed) {
    WriteEmptyText();
    return;
  }
  vesk::FormatDecimal(vesk::NumberBuffer);
}

}  // namespace

extern "C" {

uint32_t VESK_CALL VeskGetSiz(VeskHandle handle) {
  bool failed = false;
  const std::uint32_t low =
      vesk::platform::GetSystemFileSize(handle, &vesk::WorkValue.high, &failed);
  vesk::WorkValue.low = low;
  if (vesk::NumberBuffer != nullptr) {
    if (failed) {
      WriteEmptyText();
    } else {
      vesk::FormatDecimal(vesk::NumberBuffer);
    }
  }
  return low;
}

int32_t VESK_CALL VeskGetPos(VeskHandle handle) {
  if (vesk::NumberBuffer == nullptr) {
    return 0;
  }
  const vesk::FileSlot* slot = vesk::FindSlot(handle);
  if (slot == nullptr) {
    return 0;
  }
  vesk::SetWorkValueWhole(slot->position);
  vesk::FormatDecimal(vesk::NumberBuffer);
  return 1;
}

// Flattened (where the build optimizes across files): the reading, the echo,
// the lookup and the platform layer are folded in, the paths of a seek that
// does not move are not.
[[gnu::flatten]] VeskHandle VESK_CALL VeskSeek(VeskHandle handle) {
  if (vesk::NumberBuffer == nullptr) {
    return handle;
  }
  // Text outside the form names no position; moving to some guess of it
  // could put the next write anywhere in the file.
  if (!vesk::ParseNumberBuffer(vesk::NumberBuffer)) {
    EchoPositionInForce(handle);
    return handle;
  }
  vesk::TransferCount = vesk::WorkValue.low;
  // A move from the start of the file that succeeds stores back the
  // requested high half, so the echo is the requested position: it is
  // rendered and the slot found before the call, since after a system call
  // the processor's predictions are often cold and little should run
  // behind it.
  vesk::FormatNumberDigits(vesk::NumberBuffer);
  vesk::FileSlot* slot = vesk::FindSlot(handle);
  bool refused = false;
  vesk::platform::SetSystemFilePointer(handle, vesk::WorkValue.low, &vesk::WorkValue.high,
                                       vesk::platform::kFileBegin, &refused);
  // A refused move left the pointer where it was: the echo and the slot
  // must say so, or the host's next write lands where it does not expect.
  if (refused) {
    EchoPositionInForce(handle);
    return handle;
  }
  vesk::WorkValue.low = vesk::TransferCount;
  if (slot != nullptr) {
    slot->position = vesk::WorkValueWhole();
  }
  return handle;
}

int32_t VESK_CALL VeskSetEOF(VeskHandle handle) {
  return vesk::platform::SetSystemEndOfFile(handle);
}

}  // extern "C"
