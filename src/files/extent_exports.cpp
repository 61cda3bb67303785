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
// else where the system's pointer stands.
void EchoPositionInForce(VeskHandle handle) {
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

// Flattened, as VeskRead is: little may run behind the system call.
[[gnu::flatten]] VeskHandle VESK_CALL VeskSeek(VeskHandle handle) {
  if (vesk::NumberBuffer == nullptr) {
    return handle;
  }
  // Text outside the form names no position; moving to some guess of it
  // could put the next write anywhere in the file.
  if (!vesk::ParseDecimal(vesk::NumberBuffer)) {
    EchoPositionInForce(handle);
    return handle;
  }
  vesk::TransferCount = vesk::WorkValue.low;
  const std::uint32_t requested_high = vesk::WorkValue.high;
  // The echo is the position in WorkValue after the move, and a move from
  // the start of the file stores back the requested high half, so the echo
  // is rendered and the slot found before the call: after a system call the
  // processor's predictions are often cold, and little should run behind it.
  vesk::FormatDecimal(vesk::NumberBuffer);
  vesk::FileSlot* slot = vesk::FindSlot(handle);
  bool refused = false;
  vesk::platform::SetSystemFilePointer(handle, vesk::WorkValue.low, &vesk::WorkValue.high,
                                       vesk::platform::kFileBegin, &refused);
  vesk::WorkValue.low = vesk::TransferCount;
  if (vesk::WorkValue.high != requested_high) {
    vesk::FormatDecimal(vesk::NumberBuffer);
  }
  // After a refused move the pointer is where it was, and so stays the
  // tracked position that follows it.
  if (slot != nullptr && !refused) {
    slot->position = vesk::WorkValueWhole();
  }
  return handle;
}

int32_t VESK_CALL VeskSetEOF(VeskHandle handle) {
  return vesk::platform::SetSystemEndOfFile(handle);
}

}  // extern "C"
