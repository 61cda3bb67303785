/*
 * Resets, marks and compares the static state that the library keeps between calls. A test can
 * mark the state, take a snapshot before and after a call, and let SameState tell whether anything
 * moved. The slot helpers look handles up in the same file table, where handle 0 means a free
 * slot.
 */
#include "support/library_state.h"

#include <cstring>

#include "diagnostics/memory_dumps.h"
#include "platform/system.h"
#include "vesk.h"

namespace vesk_test {

void ResetLibraryState() {
  for (vesk::FileSlot& slot : vesk::FileTable) {
    if (slot.handle != 0) {
      // Closed before the slot is cleared, as the slot's copy of the handle is lost then.
      vesk::platform::CloseSystemHandle(slot.handle);
    }
    slot = vesk::FileSlot{};
  }
  if (vesk::DumpHandle != 0) {
    vesk::platform::CloseSystemHandle(vesk::DumpHandle);
    vesk::DumpHandle = 0;
  }
  vesk::NumberBuffer = nullptr;
  vesk::WorkValue = vesk::WorkValueHalves{0, 0};
  vesk::TransferCount = 0;
  vesk::platform::SetMessageBoxSeam(nullptr);
}

void MarkLibraryState(char* buffer) {
  // Only the pointer is kept, so the buffer must outlive its use by the library.
  vesk::NumberBuffer = buffer;
  vesk::WorkValue = vesk::WorkValueHalves{0x5EED0001, 0x5EED0002};
  vesk::TransferCount = 0x5EED0003;
}

LibraryStateSnapshot TakeSnapshot() {
  LibraryStateSnapshot snapshot{};
  snapshot.number_buffer = vesk::NumberBuffer;
  snapshot.work_value = vesk::WorkValue;
  snapshot.transfer_count = vesk::TransferCount;
  for (int k = 0; k < vesk::kFileTableSlots; ++k) {
    snapshot.table[k] = vesk::FileTable[k];
  }
  return snapshot;
}

// Compares the buffer's address, not its characters: a write into the buffer goes unnoticed here.
bool SameState(const LibraryStateSnapshot& before, const LibraryStateSnapshot& after) {
  bool same = before.number_buffer == after.number_buffer &&
              before.work_value.low == after.work_value.low &&
              before.work_value.high == after.work_value.high &&
              before.transfer_count == after.transfer_count;
  for (int k = 0; k < vesk::kFileTableSlots; ++k) {
    same = same && before.table[k].handle == after.table[k].handle &&
           before.table[k].mode == after.table[k].mode &&
           before.table[k].position == after.table[k].position;
  }
  return same;
}

int UsedSlots() {
  int used = 0;
  for (const vesk::FileSlot& slot : vesk::FileTable) {
    used += slot.handle != 0 ? 1 : 0;
  }
  return used;
}

std::int64_t TrackedPosition(std::uint32_t handle) {
  const int index = SlotIndexOf(handle);
  return index < 0 ? -1 : vesk::FileTable[index].position;
}

int SlotIndexOf(std::uint32_t handle) {
  for (int k = 0; k < vesk::kFileTableSlots; ++k) {
    // Without the test for 0, looking up handle 0 would find the first free slot.
    if (handle != 0 && vesk::FileTable[k].handle == handle) {
      return k;
    }
  }
  return -1;
}

}  // namespace vesk_test
