/*
 * Makes uniquely named directories that live as long as their object, and reads, writes and
 * measures files through the standard library. The constructor claims a name by creating the
 * directory, PathOf gives the paths inside it that the file helpers take, and the destructor
 * deletes the tree.
 */
#include "support/scratch_directory.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace vesk_test {

namespace {
std::atomic<unsigned> scratch_counter{0};
}

ScratchDirectory::ScratchDirectory(const std::filesystem::path& parent, const std::string& prefix) {
  const std::filesystem::path under =
      parent.empty() ? std::filesystem::temp_directory_path() : parent;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // create_directory returns false for a name that already exists, so a name counts only if this
  // call made the directory; otherwise the next counter value is tried.
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = under / (prefix + std::to_string(stamp) + "-" + std::to_string(scratch_counter++));
    std::error_code error;
    if (std::filesystem::create_directory(path_, error)) {
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code error;
  // remove_all cannot empty a directory whose owner lacks write or search rights, so they are
  // added first. Both calls report into error because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

std::string ScratchDirectory::PathOf(const std::string& name) const {
  return (path_ / name).string();
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::uint64_t FileSize(const std::string& path) {
  return static_cast<std::uint64_t>(std::filesystem::file_size(path));
}

// For size 10 the file is stretched to 9 bytes and last_byte is appended as the tenth. The size
// must be at least 1, since 0 - 1 would wrap.
void MakeSparseFile(const std::string& path, std::uint64_t size, char last_byte) {
  WriteFileBytes(path, "");
  std::filesystem::resize_file(path, size - 1);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.put(last_byte);
}

std::string ReadFileRange(const std::string& path, std::uint64_t position, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(position));
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  // Near the end of the file fewer than count bytes arrive, and the result shrinks to those.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace vesk_test
