// The library's own record of every file it opened: the system's handle,
// the access mode and a byte position tracked independently of the
// system's file pointer.
#ifndef VESK_FILES_FILE_TABLE_H
#define VESK_FILES_FILE_TABLE_H

#include <cstdint>

#include "vesk.h"

namespace vesk {

inline constexpr int kFileTableSlots = VESK_FILE_TABLE_SLOTS;

inline constexpr std::uint8_t kModeRead = 1;
inline constexpr std::uint8_t kModeWrite = 2;
inline constexpr std::uint8_t kModeReadWrite = 3;

struct FileSlot {
  std::uint32_t handle;  // 0 marks the slot free
  // Kept as the record of how the file was opened, though nothing reads it:
  // the system itself refuses a read or write the open did not allow.
  std::uint8_t mode;
  std::int64_t position;
};

extern FileSlot FileTable[kFileTableSlots];

// Handle 0 marks free slots and never names an open file, so none of these
// treat it as a match.
FileSlot* FindSlot(std::uint32_t handle);
bool HasFreeSlot();
FileSlot* AddSlot(std::uint32_t handle, std::uint8_t mode);
// Advances a slot's position by the bytes a read or write moved (none, the
// handle had no slot: nothing changes). Takes the slot, not the handle:
// reads and writes find their slot before the transfer, since after a system
// call the processor's predictions are often cold and the less work behind
// it the better, and the table does not change in between. Adds count as the
// unsigned byte count it is: a transfer of 2^31 bytes or more moves the
// position forward like any other. Leaves WorkValue holding the new position;
// TransferCount is left to the transfer, which is made right after and
// stores the count it moved there.
void AdvancePosition(FileSlot* slot, std::uint32_t count);
// For a transfer that advanced by the whole count it asked for before the
// system moved fewer: leaves the slot, WorkValue and TransferCount as
// advancing by moved alone would have.
void TakeBackAdvance(FileSlot* slot, std::uint32_t advanced, std::uint32_t moved);
void RemoveSlot(std::uint32_t handle);

}  // namespace vesk

#endif  // VESK_FILES_FILE_TABLE_H
