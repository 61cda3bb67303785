#include "platform/posix/handle_table.h"

#include <cstdint>

namespace vesk::platform::posix {

namespace {

struct HandleRecord {
  bool reserved;
  bool open;
  std::uint16_t generation;
  int descriptor;
};

HandleRecord records[kMaxOpenHandles] = {};

constexpr int kGenerationShift = 16;
constexpr int kRecordShift = 2;

Handle HandleOf(int record) {
  return (Handle{records[record].generation} << kGenerationShift) |
         (static_cast<Handle>(record + 1) << kRecordShift);
}

int RecordOfHandle(Handle handle) {
  const int record = static_cast<int>((handle & 0xFFFFu) >> kRecordShift) - 1;
  if (record < 0 || record >= kMaxOpenHandles || !records[record].open ||
      HandleOf(record) != handle) {
    return -1;
  }
  return record;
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

Handle BindHandleRecord(int record, int descriptor) {
  HandleRecord& entry = records[record];
  ++entry.generation;
  entry.open = true;
  entry.descriptor = descriptor;
  return HandleOf(record);
}

int DescriptorOfHandle(Handle handle) {
  const int record = RecordOfHandle(handle);
  return record < 0 ? -1 : records[record].descriptor;
}

void ReleaseHandle(Handle handle) {
  const int record = RecordOfHandle(handle);
  if (record >= 0) {
    records[record].open = false;
    records[record].reserved = false;
    records[record].descriptor = -1;
  }
}

}  // namespace vesk::platform::posix
