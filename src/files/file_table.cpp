// The table of 19 open files and the operations on it.
#include "files/file_table.h"

#include "interface/work_state.h"

namespace vesk {

FileSlot FileTable[kFileTableSlots] = {};

namespace {

// The slot found last. A host works on one file for many calls in a row, so
// it is looked at before the scan: a call on the nineteenth file then costs
// what one on the first does (docs/benchmarks.md times both). A handle has
// one slot, so the answer is the scan's; but on Windows, where a host may
// close a handle of the library's itself and the system give its value to
// the next open, one value can hold two slots, and then the one used last
// answers. (A free slot holds 0, which the test of handle 0 below keeps
// from ever matching.)
FileSlot* recent_slot = &FileTable[0];

}  // namespace

FileSlot* FindSlot(std::uint32_t handle) {
  if (recent_slot->handle == handle && handle != 0) {
    return recent_slot;
  }
  if (handle == 0) {
    return nullptr;
  }
  for (FileSlot& slot : FileTable) {
    if (slot.handle == handle) {
      recent_slot = &slot;
      return &slot;
    }
  }
  return nullptr;
}

bool HasFreeSlot() {
  for (const FileSlot& slot : FileTable) {
    if (slot.handle == 0) {
      return true;
    }
  }
  return false;
}

FileSlot* AddSlot(std::uint32_t handle, std::uint8_t mode) {
  for (FileSlot& slot : FileTable) {
    if (slot.handle == 0) {
      slot.handle = handle;
      slot.mode = mode;
      slot.position = 0;
      return &slot;
    }
  }
  return nullptr;
}

void AdvancePosition(FileSlot* slot, std::uint32_t count) {
  if (slot == nullptr) {
    return;
  }
  SetWorkValueWhole(slot->position);
  // Unsigned arithmetic: wrapping is defined, and no real file comes near it.
  // TransferCount is not set here: the transfer that follows stores the
  // count it moved there.
  SetWorkValueWhole(
      static_cast<std::int64_t>(static_cast<std::uint64_t>(WorkValueWhole()) + count));
  slot->position = WorkValueWhole();
}

void TakeBackAdvance(FileSlot* slot, std::uint32_t advanced, std::uint32_t moved) {
  if (slot == nullptr) {
    return;
  }
  // The exact inverse of the advance's wrapping addition.
  SetWorkValueWhole(
      static_cast<std::int64_t>(static_cast<std::uint64_t>(slot->position) - (advanced - moved)));
  TransferCount = moved;
  slot->position = WorkValueWhole();
}

void RemoveSlot(std::uint32_t handle) {
  FileSlot* slot = FindSlot(handle);
  if (slot != nullptr) {
    slot->handle = 0;
    slot->mode = 0;
    slot->position = 0;
  }
}

}  // namespace vesk
