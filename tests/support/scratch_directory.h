// A fresh directory for a test or a benchmark run, removed with everything
// in it afterwards.
#ifndef VESK_TESTS_SUPPORT_SCRATCH_DIRECTORY_H
#define VESK_TESTS_SUPPORT_SCRATCH_DIRECTORY_H

#include <cstdint>
#include <filesystem>
#include <string>

namespace vesk_test {

class ScratchDirectory {
 public:
  // Under parent (the system's folder for temporary files unless given),
  // named prefix, a time stamp and a count.
  explicit ScratchDirectory(const std::filesystem::path& parent = std::filesystem::path(),
                            const std::string& prefix = "vesk-test-");
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The narrow path of a file in the directory, as a host passes it.
  std::string PathOf(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Whole-file helpers that do not go through the library.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
std::uint64_t FileSize(const std::string& path);
// A sparse file of the given size whose last byte is last_byte.
void MakeSparseFile(const std::string& path, std::uint64_t size, char last_byte);
// The bytes at position, read without the library.
std::string ReadFileRange(const std::string& path, std::uint64_t position, std::size_t count);

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_SCRATCH_DIRECTORY_H
