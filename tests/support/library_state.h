// White-box access to the library's static state, for tests that link the
// library's objects directly.
#ifndef VESK_TESTS_SUPPORT_LIBRARY_STATE_H
#define VESK_TESTS_SUPPORT_LIBRARY_STATE_H

#include <cstdint>
#include <string>

#include "files/file_table.h"
#include "interface/work_state.h"

namespace vesk_test {

// Closes every handle the table still holds and puts all state back to what
// it is when the library is loaded.
void ResetLibraryState();

// A copy of everything the exports share, to show that something did not
// change it.
struct LibraryStateSnapshot {
  char* number_buffer;
  vesk::WorkValueHalves work_value;
  std::uint32_t transfer_count;
  vesk::FileSlot table[vesk::kFileTableSlots];
};

// Registers buffer and puts recognisable values into the work state, so
// that a snapshot shows whether something touched them.
void MarkLibraryState(char* buffer);

LibraryStateSnapshot TakeSnapshot();
bool SameState(const LibraryStateSnapshot& before, const LibraryStateSnapshot& after);

int UsedSlots();
// The tracked position of the handle's slot; the handle must have one.
std::int64_t TrackedPosition(std::uint32_t handle);
// The index of the handle's slot, or -1.
int SlotIndexOf(std::uint32_t handle);

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_LIBRARY_STATE_H
