// The benchmarks' files: a scratch directory that goes away with the run,
// also when the run fails, and the system's own file calls that Vesk is
// measured against (POSIX, or the Windows services).
#ifndef VESK_BENCH_SCRATCH_FILES_H
#define VESK_BENCH_SCRATCH_FILES_H

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/scratch_directory.h"

namespace vesk_bench {

inline constexpr std::uint64_t kSequentialFileSize = 64ull << 20;
// Random reads land anywhere in a sparse file of 6 GiB: positions past 4 GiB.
inline constexpr std::uint64_t kRandomFileSize = 6ull << 30;

// Where the run's scratch directory goes by default: tmpfs where there is
// one, for page-cache figures without writeback.
std::filesystem::path DefaultScratchParent();

// The run's scratch directory, for Fail to remove (null: none).
void SetRunScratch(const std::filesystem::path* scratch);

// Says what went wrong, closes the files, removes the scratch directory and
// ends the run.
[[noreturn]] void Fail(const std::string& what);

// What closes every file of the run: Windows removes no file that is open,
// so it runs before the scratch directory goes (CloseRunFiles), also from
// Fail.
void SetFileCloser(void (*close_files)());
void CloseRunFiles();

// A file of size bytes, written through up to written bytes (the rest
// sparse) and read once so that it is in the page cache.
std::string MakeFile(const vesk_test::ScratchDirectory& scratch, const std::string& name,
                     std::uint64_t size, std::uint64_t written);

// The system's own calls on a file opened for reading and writing.
struct SystemFile {
  std::intptr_t handle;
};
SystemFile OpenSystemFile(const std::string& path);
void CloseSystemFile(SystemFile file);
std::uint32_t ReadSystemFile(SystemFile file, void* buffer, std::uint32_t count);
std::uint32_t WriteSystemFile(SystemFile file, const void* buffer, std::uint32_t count);
bool SeekSystemFile(SystemFile file, std::uint64_t position);
// One call that reads at a position: pread, ReadFile with an offset.
std::uint32_t ReadSystemFileAt(SystemFile file, void* buffer, std::uint32_t count,
                               std::uint64_t position);
std::uint64_t SystemFileSize(SystemFile file);

// What the system calls are, for the report.
const char* SystemCallNames();

}  // namespace vesk_bench

#endif  // VESK_BENCH_SCRATCH_FILES_H
