// The table of handle records behind the POSIX layer's handles.
#include "platform/posix/handle_table.h"

#include <cstdint>

namespace vesk::platform::posix {

namespace {

// Bits 0-1 clear, bits 2-10 the record number plus one, bits 11-31 the
// generation.
constexpr int kRecordShift = 2;
constexpr int kRecordBits = 9;
constexpr int kGenerationShift = kRecordShift + kRecordBits;
constexpr Handle kRecordMask = (Handle{1} << kRecordBits) - 1;
constexpr std::uint32_t kGenerationMask = (std::uint32_t{1} << kGenerationBits) - 1;
static_assert(kMaxOpenHandles < (1 << kRecordBits), "every record number fits its bits");
static_assert(kGenerationShift + kGenerationBits == 32, "the generation takes the rest");

struct HandleRecord {
  // The handle while the record is open, else 0 (which no handle is): one
  // comparison finds an open handle and refuses every other value.
  Handle open_handle;
  bool reserved;
  std::uint32_t generation;
  OpenHandle handle;
};

HandleRecord records[kMaxOpenHandles] = {};

Handle HandleOf(int record) {
  return (records[record].generation << kGenerationShift) |
         (static_cast<Handle>(record + 1) << kRecordShift);
}

int RecordOfHandle(Handle handle) {
  const auto record = ((handle >> kRecordShift) & kRecordMask) - 1;
  if (record >= static_cast<Handle>(kMaxOpenHandles) || records[record].open_handle != handle) {
    return -1;
  }
  return static_cast<int>(record);
}

}  // namespace

int ReserveHandleRecord() {
  for (int record = 0; record < kMaxOpenHandles; ++record) {
    if (!records[record].reserved) {
      records[record].reserved = true;
      return record;
    }
  }
  return -1;
}

void CancelHandleRecord(int record) {
  records[record].reserved = false;
}

Handle BindHandleRecord(int record, int descriptor, bool regular_file) {
  HandleRecord& entry = records[record];
  entry.generation = (entry.generation + 1) & kGenerationMask;
  entry.open_handle = HandleOf(record);
  entry.handle = OpenHandle{descriptor, regular_file};
  return entry.open_handle;
}

const OpenHandle* FindOpenHandle(Handle handle) {
  const auto record = ((handle >> kRecordShift) & kRecordMask) - 1;
  if (record >= static_cast<Handle>(kMaxOpenHandles)) {
    return nullptr;
  }
  const HandleRecord& entry = records[record];
  return entry.open_handle == handle ? &entry.handle : nullptr;
}

void ReleaseHandle(Handle handle) {
  const int record = RecordOfHandle(handle);
  if (record >= 0) {
    records[record].open_handle = 0;
    records[record].reserved = false;
    records[record].handle = OpenHandle{-1, false};
  }
}

}  // namespace vesk::platform::posix
