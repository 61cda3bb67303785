/*
 * Predicts in memory what a sequence of opens, reads, writes, seeks and closes does to files and
 * to a table of handles. A file is a size plus its nonzero bytes, so a large gap costs no memory.
 * PredictOpen judges an open without changing anything, and Open then records it in both opens_,
 * which holds file and access, and slots_, which holds the position. Later calls look the handle
 * up in both, so the two must change together.
 */
#include "model/file_model.h"

#include <algorithm>

namespace vesk_model {

// Bytes absent from the map read as zero, and the count is cut at the end of the file: with size
// 10, position 7 and count 5, three bytes come back. The early return also keeps size - position
// from wrapping.
std::string ModelFile::Read(std::uint64_t position, std::uint64_t count) const {
  if (position >= size) {
    return {};
  }
  const std::uint64_t length = std::min(count, size - position);
  std::string data(static_cast<std::size_t>(length), '\0');
  for (auto it = bytes.lower_bound(position); it != bytes.end() && it->first < position + length;
       ++it) {
    data[static_cast<std::size_t>(it->first - position)] = static_cast<char>(it->second);
  }
  return data;
}

void ModelFile::Write(std::uint64_t position, const std::string& data) {
  if (data.empty()) {
    return;  // writing nothing extends nothing
  }
  for (std::size_t k = 0; k < data.size(); ++k) {
    if (data[k] != '\0') {
      bytes[position + k] = static_cast<unsigned char>(data[k]);
    } else {
      // A zero must remove what an earlier write stored here, or the old byte would show through.
      bytes.erase(position + k);
    }
  }
  size = std::max(size, position + data.size());
}

// Dropping the bytes past the new end makes them read as zero if the file grows again later.
void ModelFile::Resize(std::uint64_t new_size) {
  bytes.erase(bytes.lower_bound(new_size), bytes.end());
  size = new_size;
}

const ModelSlot* FileModel::SlotOf(std::uint32_t handle) const {
  const int index = SlotIndexOf(handle);
  return index < 0 ? nullptr : &slots_[index];
}

int FileModel::SlotIndexOf(std::uint32_t handle) const {
  for (int k = 0; k < kSlots; ++k) {
    // A handle of 0 marks a free slot, so a search for 0 must not match one.
    if (handle != 0 && slots_[k].handle == handle) {
      return k;
    }
  }
  return -1;
}

OpenOutcome FileModel::PredictOpen(OpenKind kind, int index) const {
  // A full table is answered before the file is looked at, so it wins over a missing file or a
  // sharing conflict.
  if (std::none_of(std::begin(slots_), std::end(slots_),
                   [](const ModelSlot& slot) { return slot.handle == 0; })) {
    return OpenOutcome::kTableFull;
  }
  const bool reads = kind != OpenKind::kWrite;
  const bool writes = kind != OpenKind::kRead;
  const bool shares_reading = kind != OpenKind::kWrite;
  const bool shares_writing = kind == OpenKind::kReadWrite;
  if (kind == OpenKind::kRead && !file(index).exists) {
    return OpenOutcome::kRefused;
  }
  for (const auto& [handle, open] : opens_) {
    if (open.file != index) {
      continue;
    }
    // Sharing has to hold both ways: earlier opens must permit what this one does, and this one
    // must permit what they do. Thus two reads of one file coexist, as do two read-writes, while
    // any other pair is refused.
    if ((reads && !open.shares_reading) || (writes && !open.shares_writing) ||
        (open.reads && !shares_reading) || (open.writes && !shares_writing)) {
      return OpenOutcome::kRefused;
    }
  }
  return OpenOutcome::kOpens;
}

// Call this only where PredictOpen answers kOpens: without a free slot the handle would enter
// opens_ but have no position. A write-only open empties the file, the other kinds keep its
// contents, and the lowest free slot is taken.
void FileModel::Open(OpenKind kind, int index, std::uint32_t handle) {
  ModelFile& target = file(index);
  if (kind == OpenKind::kWrite) {
    target.Resize(0);
  }
  target.exists = true;
  opens_[handle] = ModelOpen{index, kind != OpenKind::kWrite, kind != OpenKind::kRead,
                             kind != OpenKind::kWrite, kind == OpenKind::kReadWrite};
  open_order_.push_back(handle);
  for (ModelSlot& slot : slots_) {
    if (slot.handle == 0) {
      slot = ModelSlot{handle,
                       static_cast<std::uint8_t>(kind == OpenKind::kRead    ? 1
                                                 : kind == OpenKind::kWrite ? 2
                                                                            : 3),
                       0};
      return;
    }
  }
}

bool FileModel::Readable(std::uint32_t handle) const {
  const auto open = opens_.find(handle);
  return open != opens_.end() && open->second.reads;
}

bool FileModel::Writable(std::uint32_t handle) const {
  const auto open = opens_.find(handle);
  return open != opens_.end() && open->second.writes;
}

std::uint32_t FileModel::Available(std::uint32_t handle, std::uint32_t count) const {
  if (!Readable(handle)) {
    return 0;
  }
  const auto size = file(opens_.at(handle).file).size;
  // A negative position becomes a huge unsigned number here and so counts as past the end.
  const auto position = static_cast<std::uint64_t>(SlotOf(handle)->position);
  return position >= size
             ? 0
             : static_cast<std::uint32_t>(std::min<std::uint64_t>(count, size - position));
}

std::uint32_t FileModel::Read(std::uint32_t handle, std::uint32_t count, std::string* bytes) {
  bytes->clear();
  const auto open = opens_.find(handle);
  if (open == opens_.end() || !open->second.reads) {
    return 0;
  }
  ModelSlot& slot = slots_[SlotIndexOf(handle)];
  *bytes = file(open->second.file).Read(static_cast<std::uint64_t>(slot.position), count);
  // The position moves by the bytes obtained, not by the count asked for, so a read cut short
  // stops at the end of the file.
  slot.position += static_cast<std::int64_t>(bytes->size());
  return static_cast<std::uint32_t>(bytes->size());
}

std::uint32_t FileModel::Write(std::uint32_t handle, const std::string& data) {
  const auto open = opens_.find(handle);
  if (open == opens_.end() || !open->second.writes) {
    return 0;
  }
  ModelSlot& slot = slots_[SlotIndexOf(handle)];
  file(open->second.file).Write(static_cast<std::uint64_t>(slot.position), data);
  slot.position += static_cast<std::int64_t>(data.size());
  return static_cast<std::uint32_t>(data.size());
}

bool FileModel::Close(std::uint32_t handle) {
  if (opens_.erase(handle) == 0) {
    return false;
  }
  open_order_.erase(std::find(open_order_.begin(), open_order_.end(), handle));
  // The slot is found through slots_, so it can still be looked up after opens_ has dropped the
  // handle.
  slots_[SlotIndexOf(handle)] = ModelSlot{};
  return true;
}

std::optional<std::uint64_t> FileModel::Size(std::uint32_t handle) const {
  const auto open = opens_.find(handle);
  if (open == opens_.end()) {
    return std::nullopt;
  }
  return file(open->second.file).size;
}

std::optional<std::int64_t> FileModel::Position(std::uint32_t handle) const {
  const ModelSlot* slot = SlotOf(handle);
  if (slot == nullptr) {
    return std::nullopt;
  }
  return slot->position;
}

// The target is stored unchecked and the file keeps its size; a position past the end matters only
// to the next read, write or SetEndOfFile.
bool FileModel::Seek(std::uint32_t handle, std::int64_t target) {
  if (!IsOpen(handle)) {
    return false;
  }
  slots_[SlotIndexOf(handle)].position = target;
  return true;
}

// Cuts or extends the file to this handle's position. Other handles on the file keep theirs, which
// may then lie past the end.
bool FileModel::SetEndOfFile(std::uint32_t handle) {
  const auto open = opens_.find(handle);
  if (open == opens_.end() || !open->second.writes) {
    return false;
  }
  file(open->second.file).Resize(static_cast<std::uint64_t>(slots_[SlotIndexOf(handle)].position));
  return true;
}

}  // namespace vesk_model
