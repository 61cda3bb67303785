// The table of handle records behind the POSIX layer's handles.
#include "platform/posix/handle_table.h"

#include <cerrno>
#include <cstdint>

#include "diagnostics/coverage.h"

namespace vesk::platform::posix {

namespace {

// Bits 0-1 clear (as in every Windows handle), bits 2-9 the record number,
// bit 10 set (so that no handle is 0), bits 11-31 the generation. Every
// value names a record in the table: one comparison with the record's
// handle tells an open handle from every other value.
constexpr int kRecordShift = 2;
constexpr int kRecordBits = 8;
constexpr Handle kHandleMark = Handle{1} << (kRecordShift + kRecordBits);
constexpr int kGenerationShift = kRecordShift + kRecordBits + 1;
constexpr Handle kRecordMask = (Handle{1} << kRecordBits) - 1;
constexpr std::uint32_t kGenerationMask = (std::uint32_t{1} << kGenerationBits) - 1;
static_assert(kMaxOpenHandles == (1 << kRecordBits), "the record bits name every record");
static_assert(kGenerationShift + kGenerationBits == 32, "the generation takes the rest");

struct HandleRecord {
  // The handle while the record is open, else its closed value (below).
  Handle open_handle;
  OpenHandle handle;
  std::uint32_t generation;
};

// A closed record holds a value without the mark, so no handle equals it,
// and one that no value naming the record can equal either: 0, except in
// record 0, which the value 0 itself names, and which holds 4 (a value
// naming record 1) instead.
constexpr Handle kClosedRecordZero = Handle{1} << kRecordShift;

Handle ClosedValue(int record) {
  return record == 0 ? kClosedRecordZero : 0;
}

HandleRecord records[kMaxOpenHandles] = {{kClosedRecordZero, {}, 0}};
// Records an open is being made with, open or not yet.
bool reserved[kMaxOpenHandles] = {};

Handle HandleOf(int record) {
  return (records[record].generation << kGenerationShift) | kHandleMark |
         (static_cast<Handle>(record) << kRecordShift);
}

}  // namespace

int ReserveHandleRecord() {
  for (int record = 0; record < kMaxOpenHandles; ++record) {
    if (!reserved[record]) {
      VESK_BOUNDARY(record == kMaxOpenHandles - 1);
      reserved[record] = true;
      return record;
    }
  }
  return -1;
}

void CancelHandleRecord(int record) {
  reserved[record] = false;
}

Handle BindHandleRecord(int record, int descriptor, bool regular_file) {
  HandleRecord& entry = records[record];
  entry.generation = (entry.generation + 1) & kGenerationMask;
  VESK_BOUNDARY(entry.generation == 0);
  // The last record's value in the last generation would be 0xFFFFFFFC, -4:
  // one of Windows' pseudo handles, which VeskClose refuses unasked. That
  // record passes over that generation.
  VESK_BOUNDARY(HandleOf(record) == kLowestPseudoHandle + 2);
  if (HandleOf(record) >= kLowestPseudoHandle) {
    entry.generation = (entry.generation + 1) & kGenerationMask;
  }
  entry.open_handle = HandleOf(record);
  entry.handle = OpenHandle{descriptor, regular_file};
  return entry.open_handle;
}

const OpenHandle* FindOpenHandle(Handle handle) {
  const HandleRecord& entry = records[(handle >> kRecordShift) & kRecordMask];
  return entry.open_handle == handle ? &entry.handle : nullptr;
}

const OpenHandle* FindOpenHandleOrRefuse(Handle handle) {
  const OpenHandle* open = FindOpenHandle(handle);
  if (open == nullptr) {
    errno = EBADF;
  }
  return open;
}

void ReleaseHandle(Handle handle) {
  const auto record = static_cast<int>((handle >> kRecordShift) & kRecordMask);
  records[record].open_handle = ClosedValue(record);
  reserved[record] = false;
  records[record].handle = OpenHandle{-1, false};
}

}  // namespace vesk::platform::posix
