// VeskGetSiz, VeskGetPos, VeskSeek, VeskSetEOF.
#include <cstdint>

#include "diagnostics/coverage.h"
#include "files/file_table.h"
#include "interface/work_state.h"
#include "number/decimal_text.h"
#include "number/plain_digits.h"
#include "platform/system.h"
#include "vesk.h"

namespace {

// An empty text is what no size or position renders as, so a host can tell
// "the system could not say" apart from every real value.
void WriteEmptyText() {
  vesk::NumberBuffer[0] = '\0';
}

// For a seek that did not move: the tracked position when there is one,
// else where the system's pointer stands. Out of line and cold: out of the
// way of the seeks that move.
[[gnu::noinline, gnu::cold]] void EchoPositionInForce(VeskHandle handle) {
  if (const vesk::FileSlot* slot = vesk::FindSlot(handle)) {
    vesk::SetWorkValueWhole(slot->position);
    vesk::FormatDecimal(vesk::NumberBuffer);
    return;
  }
  vesk::WorkValue.high = 0;
  if (!vesk::platform::SetSystemFilePointer(handle, 0, &vesk::WorkValue.high,
                                            vesk::platform::kFileCurrent, &vesk::WorkValue.low)) {
    WriteEmptyText();
    return;
  }
  vesk::FormatDecimal(vesk::NumberBuffer);
}

// The move to the position read into WorkValue. A move from the start of
// the file that succeeds stores back the requested high half, so WorkValue
// is then the position set, and the slot takes it. A refused move left the
// pointer where it was: the slot keeps its position and the text says
// where the pointer stands, or the host's next write lands where it does
// not expect. The text is written only once the outcome is known, so
// nothing of a first echo can stay behind the final one's NUL.
bool MoveToPositionRead(VeskHandle handle) {
  vesk::TransferCount = vesk::WorkValue.low;
  vesk::FileSlot* slot = vesk::FindSlot(handle);
  if (!vesk::platform::SetSystemFilePointer(handle, vesk::WorkValue.low, &vesk::WorkValue.high,
                                            vesk::platform::kFileBegin, nullptr)) {
    EchoPositionInForce(handle);
    return false;
  }
  // The low half was handed over by value, so WorkValue still holds it, as
  // TransferCount does: with the high half stored back, the requested
  // position.
  if (slot != nullptr) {
    slot->position = vesk::WorkValueWhole();
  }
  return true;
}

// Text other than plain digits: leading zeros, blanks, letters, nothing,
// more than 18 characters, or text outside the form, which names no
// position; moving to some guess of it could put the next write anywhere in
// the file. Cold: out of the way of plain digits, which hosts write.
[[gnu::cold]] VeskHandle SeekToOtherText(VeskHandle handle) {
  if (!vesk::ParseOtherText(vesk::NumberBuffer)) {
    // The library's own refusal: the echo's question to the system, which
    // a handle that is not open fails, leaves the host's error code.
    const std::uint32_t hosts_code = vesk::platform::CurrentErrorCode();
    EchoPositionInForce(handle);
    vesk::platform::RestoreErrorCode(hosts_code);
  } else if (MoveToPositionRead(handle)) {
    vesk::FormatDecimal(vesk::NumberBuffer);
  }
  return handle;
}

}  // namespace

extern "C" {

// The three number exports are flattened: where the build optimizes across
// files (the Linux library), the rendering, the lookup and the platform
// layer are folded in, so no call that sets up a frame of its own and finds
// its own data is left; in the DLLs it reaches only this file.
[[gnu::flatten]] uint32_t VESK_CALL VeskGetSiz(VeskHandle handle) {
  const bool known =
      vesk::platform::GetSystemFileSize(handle, &vesk::WorkValue.low, &vesk::WorkValue.high);
  if (vesk::NumberBuffer != nullptr) {
    if (known) {
      vesk::FormatDecimal(vesk::NumberBuffer);
    } else {
      WriteEmptyText();
    }
  }
  return vesk::WorkValue.low;
}

[[gnu::flatten]] int32_t VESK_CALL VeskGetPos(VeskHandle handle) {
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

// Plain digits, as hosts write them, are their own echo but for an odd
// count's leading "0".
[[gnu::flatten]] VeskHandle VESK_CALL VeskSeek(VeskHandle handle) {
  char* const buffer = vesk::NumberBuffer;
  if (buffer == nullptr) {
    return handle;
  }
  const int digits = vesk::ParsePlainDigits(buffer);
  if (digits == 0) {
    return SeekToOtherText(handle);
  }
  VESK_BOUNDARY(digits == 1);
  if (MoveToPositionRead(handle) && (digits & 1) != 0 && (digits > 1 || buffer[0] != '0')) {
    vesk::PutZeroInFront(buffer, digits);
  }
  return handle;
}

int32_t VESK_CALL VeskSetEOF(VeskHandle handle) {
  return vesk::platform::SetSystemEndOfFile(handle);
}

}  // extern "C"
