// A plain in-memory model of what the ten file exports do: the table of 19
// slots, positions, Windows sharing, and the files' sizes and contents. It
// predicts results without knowing how the library computes them.
#ifndef VESK_TESTS_MODEL_FILE_MODEL_H
#define VESK_TESTS_MODEL_FILE_MODEL_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vesk_model {

inline constexpr int kSlots = 19;
inline constexpr std::uint32_t kInvalid = 0xFFFFFFFFu;

enum class OpenKind { kRead, kWrite, kReadWrite };

// A file's bytes: its size and the bytes that are not zero, so that sparse
// files of many gibibytes cost nothing.
struct ModelFile {
  bool exists = false;
  std::uint64_t size = 0;
  std::map<std::uint64_t, unsigned char> bytes;

  std::string Read(std::uint64_t position, std::uint64_t count) const;
  void Write(std::uint64_t position, const std::string& data);
  void Resize(std::uint64_t new_size);
};

struct ModelOpen {
  int file;
  bool reads;
  bool writes;
  bool shares_reading;
  bool shares_writing;
};

struct ModelSlot {
  std::uint32_t handle = 0;
  std::uint8_t mode = 0;
  std::int64_t position = 0;
};

// What an open will do, decided before the system answers with a handle.
enum class OpenOutcome { kTableFull, kRefused, kOpens };

class FileModel {
 public:
  explicit FileModel(int files) : files_(static_cast<std::size_t>(files)) {}

  ModelFile& file(int index) { return files_[static_cast<std::size_t>(index)]; }
  const ModelFile& file(int index) const { return files_[static_cast<std::size_t>(index)]; }
  const ModelSlot& slot(int index) const { return slots_[index]; }
  const ModelSlot* SlotOf(std::uint32_t handle) const;
  int SlotIndexOf(std::uint32_t handle) const;
  const std::vector<std::uint32_t>& open_handles() const { return open_order_; }
  bool IsOpen(std::uint32_t handle) const { return opens_.count(handle) != 0; }

  OpenOutcome PredictOpen(OpenKind kind, int file) const;
  // Records the handle the system gave for an open predicted to succeed.
  void Open(OpenKind kind, int file, std::uint32_t handle);

  // Whether the handle names a file opened for reading, for writing.
  bool Readable(std::uint32_t handle) const;
  bool Writable(std::uint32_t handle) const;
  // The bytes a read of count would give, without reading them.
  std::uint32_t Available(std::uint32_t handle, std::uint32_t count) const;

  // Each returns the result the export must give.
  std::uint32_t Read(std::uint32_t handle, std::uint32_t count, std::string* bytes);
  std::uint32_t Write(std::uint32_t handle, const std::string& data);
  bool Close(std::uint32_t handle);
  std::optional<std::uint64_t> Size(std::uint32_t handle) const;
  std::optional<std::int64_t> Position(std::uint32_t handle) const;
  // A move to target from the start; false when the handle names no file.
  bool Seek(std::uint32_t handle, std::int64_t target);
  bool SetEndOfFile(std::uint32_t handle);

 private:
  std::vector<ModelFile> files_;
  std::map<std::uint32_t, ModelOpen> opens_;
  std::vector<std::uint32_t> open_order_;
  ModelSlot slots_[kSlots];
};

}  // namespace vesk_model

#endif  // VESK_TESTS_MODEL_FILE_MODEL_H
