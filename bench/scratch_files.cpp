/*
 * Creates the files the benchmarks work on, wraps the system's file calls behind one set of
 * functions for Windows and POSIX, and ends a failed run tidily. Two pointers are shared by the
 * run: the scratch directory and the function that closes the run's files. Fail uses both, closing
 * before it removes, and the open calls and MakeFile report their errors through it. The read and
 * write wrappers return a byte count instead, with 0 for a failure.
 */
#include "scratch_files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vesk_bench {

namespace {

// The one scratch directory of the run, for Fail.
const std::filesystem::path* current_scratch = nullptr;
// A hook set from outside, so that this code need not know which files the cases hold open.
void (*file_closer)() = nullptr;

}  // namespace

// Stores the pointer and not a copy of the path, so the path must stay alive until this is called
// again with null.
void SetRunScratch(const std::filesystem::path* scratch) {
  current_scratch = scratch;
}

void SetFileCloser(void (*close_files)()) {
  file_closer = close_files;
}

// The hook is forgotten once it has run, so a second call, such as one from Fail after the normal
// end of the cases, does nothing.
void CloseRunFiles() {
  if (file_closer != nullptr) {
    file_closer();
    file_closer = nullptr;
  }
}

std::filesystem::path DefaultScratchParent() {
  // With an error_code a missing directory simply gives false and throws nothing, and the system's
  // temporary directory is used.
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path();
}

// std::exit runs no destructors of local objects, so the directory is removed here by hand. An
// error in removing it is ignored, so that the run still ends with status 1.
void Fail(const std::string& what) {
  std::fprintf(stderr, "vesk_bench: %s\n", what.c_str());
  CloseRunFiles();
  if (current_scratch != nullptr) {
    std::error_code error;
    std::filesystem::remove_all(*current_scratch, error);
  }
  std::exit(1);
}

// Writes whole chunks of 1 MiB, sets the final length and then reads the written part back. The
// written amount is rounded up to full chunks: 1.5 MiB writes 2 MiB, which the resize cuts again
// if size is smaller. The size must be at least 1, because the fallback below writes at size - 1.
std::string MakeFile(const vesk_test::ScratchDirectory& scratch, const std::string& name,
                     std::uint64_t size, std::uint64_t written) {
  const std::string path = scratch.PathOf(name);
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      Fail("cannot create " + path);
    }
    std::vector<char> chunk(1 << 20);
    for (std::size_t k = 0; k < chunk.size(); ++k) {
      // The multiplier is odd, so the bytes run through all 256 values before they repeat: 7, 138,
      // 13 and so on.
      chunk[k] = static_cast<char>(k * 131 + 7);
    }
    for (std::uint64_t at = 0; at < written; at += chunk.size()) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
        // The closer hook is not told of this file, so it is closed here before Fail removes the
        // directory.
        std::fclose(file);
        Fail("cannot write " + path);
      }
    }
    std::fclose(file);
  }
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  if (error) {
    // Some C runtimes take no sizes past 2 GiB here; the system's own call
    // does.
    const SystemFile file = OpenSystemFile(path);
    // One byte written at size - 1 stretches the file to its full length; for 6 GiB that is offset
    // 6442450943.
    const bool lengthened = SeekSystemFile(file, size - 1) && WriteSystemFile(file, "", 1) == 1;
    CloseSystemFile(file);
    if (!lengthened) {
      Fail("cannot make " + path + " " + std::to_string(size) + " bytes long");
    }
  }
  // One pass through the written part puts it into the page cache.
  const SystemFile file = OpenSystemFile(path);
  std::vector<char> chunk(1 << 20);
  // The data and the count are ignored; the reads are made for their effect on the cache alone.
  for (std::uint64_t at = 0; at < written; at += chunk.size()) {
    ReadSystemFile(file, chunk.data(), static_cast<std::uint32_t>(chunk.size()));
  }
  CloseSystemFile(file);
  return path;
}

#if defined(_WIN32)

namespace {
HANDLE Native(SystemFile file) {
  return reinterpret_cast<HANDLE>(file.handle);
}
}  // namespace

// Opens a file that must exist already. The share flags let others have the same file open for
// reading and writing meanwhile.
SystemFile OpenSystemFile(const std::string& path) {
  HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileA reports failure with this value and not with null.
  if (handle == INVALID_HANDLE_VALUE) {
    Fail("cannot open " + path);
  }
  return SystemFile{reinterpret_cast<std::intptr_t>(handle)};
}

void CloseSystemFile(SystemFile file) {
  CloseHandle(Native(file));
}

// The end of the file and an error both come back as 0.
std::uint32_t ReadSystemFile(SystemFile file, void* buffer, std::uint32_t count) {
  DWORD moved = 0;
  ReadFile(Native(file), buffer, count, &moved, nullptr);
  return moved;
}

std::uint32_t WriteSystemFile(SystemFile file, const void* buffer, std::uint32_t count) {
  DWORD moved = 0;
  WriteFile(Native(file), buffer, count, &moved, nullptr);
  return moved;
}

bool SeekSystemFile(SystemFile file, std::uint64_t position) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(Native(file), distance, nullptr, FILE_BEGIN) != FALSE;
}

std::uint32_t ReadSystemFileAt(SystemFile file, void* buffer, std::uint32_t count,
                               std::uint64_t position) {
  // The structure carries the position as two 32-bit halves: 5 GiB becomes OffsetHigh 1 and Offset
  // 0x40000000. The handle was opened without FILE_FLAG_OVERLAPPED, so the call still waits for
  // its data; it also moves the file pointer, which pread does not.
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  DWORD moved = 0;
  ReadFile(Native(file), buffer, count, &moved, &at);
  return moved;
}

// A failed query gives 0, which a caller cannot tell from an empty file.
std::uint64_t SystemFileSize(SystemFile file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(Native(file), &size) != FALSE ? static_cast<std::uint64_t>(size.QuadPart)
                                                     : 0;
}

const char* SystemCallNames() {
  return "ReadFile, WriteFile, SetFilePointerEx, GetFileSizeEx";
}

#else

// Without O_CREAT the file must exist already, as with OPEN_EXISTING on Windows.
SystemFile OpenSystemFile(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (descriptor < 0) {
    Fail("cannot open " + path);
  }
  return SystemFile{descriptor};
}

void CloseSystemFile(SystemFile file) {
  close(static_cast<int>(file.handle));
}

std::uint32_t ReadSystemFile(SystemFile file, void* buffer, std::uint32_t count) {
  const ssize_t moved = read(static_cast<int>(file.handle), buffer, count);
  // read returns -1 on an error; cast straight to unsigned that would look like 4294967295 bytes,
  // so anything below 1 becomes 0.
  return moved > 0 ? static_cast<std::uint32_t>(moved) : 0;
}

std::uint32_t WriteSystemFile(SystemFile file, const void* buffer, std::uint32_t count) {
  const ssize_t moved = write(static_cast<int>(file.handle), buffer, count);
  return moved > 0 ? static_cast<std::uint32_t>(moved) : 0;
}

bool SeekSystemFile(SystemFile file, std::uint64_t position) {
  return lseek(static_cast<int>(file.handle), static_cast<off_t>(position), SEEK_SET) >= 0;
}

// pread leaves the descriptor's own offset alone, so a following ReadSystemFile goes on from where
// it was.
std::uint32_t ReadSystemFileAt(SystemFile file, void* buffer, std::uint32_t count,
                               std::uint64_t position) {
  const ssize_t moved =
      pread(static_cast<int>(file.handle), buffer, count, static_cast<off_t>(position));
  return moved > 0 ? static_cast<std::uint32_t>(moved) : 0;
}

std::uint64_t SystemFileSize(SystemFile file) {
  struct stat status = {};
  return fstat(static_cast<int>(file.handle), &status) == 0
             ? static_cast<std::uint64_t>(status.st_size)
             : 0;
}

const char* SystemCallNames() {
  return "read, write, lseek, pread, fstat";
}

#endif

}  // namespace vesk_bench
