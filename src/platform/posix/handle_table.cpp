// The table of handle records behind the POSIX layer's handles.
#include "platform/posix/handle_table.h"

#include <cstddef>
#include <cstdint>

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

// Sixteen bytes: a handle's record is found by a shift.
struct HandleRecord {
  // The handle while the record is open, else its closed value (below).
  Handle open_handle;
  OpenHandle handle;
  std::uint32_t generation;
};
static_assert(sizeof(HandleRecord) == 16, "a record is found by a shift");

// What a closed record holds in place of a handle: 0, which only the value
// 0 could meet, and that value names record 0, which holds a value that
// names record 1 instead. Neither carries the mark, so neither is a handle.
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

int RecordOfHandle(Handle handle) {
  const auto record = (handle >> kRecordShift) & kRecordMask;
  return records[record].open_handle == handle ? static_cast<int>(record) : -1;
}

}  // namespace

int ReserveHandleRecord() {
  for (int record = 0; record < kMaxOpenHandles; ++record) {
    if (!reserved[record]) {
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
  entry.open_handle = HandleOf(record);
  entry.handle = OpenHandle{descriptor, regular_file};
  return entry.open_handle;
}

const OpenHandle* FindOpenHandle(Handle handle) {
  // The record number stands in the handle already shifted by two places,
  // so masking it in place and scaling by the other two finds the record:
  // one instruction fewer than the shifts of indexing, on every call.
  const std::size_t offset =
      std::size_t{handle & (kRecordMask << kRecordShift)} * (sizeof(HandleRecord) >> kRecordShift);
  const HandleRecord& entry =
      *reinterpret_cast<const HandleRecord*>(reinterpret_cast<const char*>(records) + offset);
  return entry.open_handle == handle ? &entry.handle : nullptr;
}

void ReleaseHandle(Handle handle) {
  const int record = RecordOfHandle(handle);
  if (record >= 0) {
    records[record].open_handle = ClosedValue(record);
    reserved[record] = false;
    records[record].handle = OpenHandle{-1, false};
  }
}

}  // namespace vesk::platform::posix
