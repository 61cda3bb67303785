// Vesk's file calls against the calls a host would make by hand, on the
// same page-cached files, in one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_file.h"
#include "vesk.h"

namespace vesk_bench {

namespace {

// The point at which RunSequential wraps, so it must equal the real size of the file behind
// SequentialFile.
constexpr std::uint64_t kFileSize = kSequentialFileSize;

int OpenRaw(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDWR);
  if (descriptor < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return descriptor;
}

// Registers the caller's buffer before opening. Each benchmark passes a local array, so the buffer
// has to be registered anew every time and must stay in scope until the handle is closed.
VeskHandle OpenVesk(const std::string& path, char* number) {
  DllInit(number);
  const VeskHandle handle = VeskOpenRW(path.c_str());
  if (handle == 0 || handle == VESK_INVALID_HANDLE) {
    std::fprintf(stderr, "VeskOpenRW refused %s\n", path.c_str());
    std::exit(1);
  }
  return handle;
}

// One chunk per iteration, from the start again once the file is through.
template <typename Transfer, typename Rewind>
void RunSequential(benchmark::State& state, Transfer transfer, Rewind rewind) {
  // The chunk size comes from the Arg values given at registration. Counting starts at 0 without a
  // rewind, so each caller passes a file it has just opened.
  const auto chunk = static_cast<std::uint64_t>(state.range(0));
  std::uint64_t at = 0;
  for (auto _ : state) {
    // Tested before the transfer, so no call runs over the end. A 1 MiB chunk rewinds after 64
    // iterations, a 512-byte chunk after 131072; the rewind falls inside the timed loop.
    if (at + chunk > kFileSize) {
      rewind();
      at = 0;
    }
    transfer(chunk);
    at += chunk;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk));
}

std::vector<char>& Buffer() {
  // Sized one byte beyond the largest registered chunk, 1 MiB, and shared by all benchmarks, so
  // writes send whatever earlier reads left in it.
  static std::vector<char> buffer((1 << 20) + 1);
  return buffer;
}

void VeskSequential(benchmark::State& state, bool writing) {
  char number[VESK_NUMBER_BUFFER_SIZE];
  const VeskHandle handle = OpenVesk(SequentialFile(), number);
  char* buffer = Buffer().data();
  RunSequential(
      state,
      [&](std::uint64_t chunk) {
        const auto count = static_cast<std::uint32_t>(chunk);
        benchmark::DoNotOptimize(writing ? VeskWrite(handle, buffer, 0, count)
                                         : VeskRead(handle, buffer, 0, count));
      },
      [&] {
        // The text must be in place before the call, because VeskSeek takes its position from
        // number and not from an argument.
        std::strcpy(number, "0");
        VeskSeek(handle);
      });
  VeskClose(handle);
}

void RawSequential(benchmark::State& state, bool writing) {
  const int descriptor = OpenRaw(SequentialFile());
  char* buffer = Buffer().data();
  RunSequential(
      state,
      [&](std::uint64_t chunk) {
        benchmark::DoNotOptimize(writing ? write(descriptor, buffer, chunk)
                                         : read(descriptor, buffer, chunk));
      },
      [&] { lseek(descriptor, 0, SEEK_SET); });
  close(descriptor);
}

// The r+b mode allows reading and writing without truncating the shared file. Small chunks gather
// in the library's buffer, so one system call can serve several iterations.
void StdioSequential(benchmark::State& state, bool writing) {
  std::FILE* file = std::fopen(SequentialFile().c_str(), "r+b");
  char* buffer = Buffer().data();
  RunSequential(
      state,
      [&](std::uint64_t chunk) {
        benchmark::DoNotOptimize(writing ? std::fwrite(buffer, 1, chunk, file)
                                         : std::fread(buffer, 1, chunk, file));
      },
      [&] { std::fseek(file, 0, SEEK_SET); });
  std::fclose(file);
}

// Opening with in and out but no trunc keeps the file's contents and length for the benchmarks
// that follow.
void StreamSequential(benchmark::State& state, bool writing) {
  std::fstream file(SequentialFile(), std::ios::in | std::ios::out | std::ios::binary);
  char* buffer = Buffer().data();
  RunSequential(
      state,
      [&](std::uint64_t chunk) {
        const auto count = static_cast<std::streamsize>(chunk);
        if (writing) {
          file.write(buffer, count);
        } else {
          file.read(buffer, count);
        }
        benchmark::DoNotOptimize(file.good());
      },
      [&] {
        // Clearing comes first, since a stream in a failed state does not seek. A file stream has
        // one joint position, so both seeks lead to the same place.
        file.clear();
        file.seekg(0);
        file.seekp(0);
      });
}

// Random 512-byte reads at positions past 4 GiB that arrive as text.
constexpr std::size_t kRandomRead = 512;

template <typename ReadAt>
void RunRandom(benchmark::State& state, ReadAt read_at) {
  // Fetched before the timed loop, so building the list is not measured. Every alternative starts
  // at the first text and follows the same order, wrapping after the last.
  const std::vector<std::string>& texts = RandomPositionTexts();
  std::size_t next = 0;
  for (auto _ : state) {
    read_at(texts[next].c_str(), texts[next].size());
    next = (next + 1) % texts.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRandomRead));
}

// Turns a position text into the integer the system calls need. from_chars leaves its target alone
// when it finds no digits, so the result is then 0.
std::uint64_t FromText(const char* text, std::size_t length) {
  std::uint64_t position = 0;
  std::from_chars(text, text + length, position);
  return position;
}

void VeskRandom(benchmark::State& state) {
  char number[VESK_NUMBER_BUFFER_SIZE];
  const VeskHandle handle = OpenVesk(RandomFile(), number);
  char* buffer = Buffer().data();
  RunRandom(state, [&](const char* text, std::size_t length) {
    // The length leaves out the terminator, hence the + 1. The longest position has 10 digits, so
    // 11 bytes are copied; no conversion is needed on this side.
    std::memcpy(number, text, length + 1);
    VeskSeek(handle);
    benchmark::DoNotOptimize(VeskRead(handle, buffer, 0, kRandomRead));
  });
  VeskClose(handle);
}

void LseekRandom(benchmark::State& state) {
  const int descriptor = OpenRaw(RandomFile());
  char* buffer = Buffer().data();
  RunRandom(state, [&](const char* text, std::size_t length) {
    lseek(descriptor, static_cast<off_t>(FromText(text, length)), SEEK_SET);
    benchmark::DoNotOptimize(read(descriptor, buffer, kRandomRead));
  });
  close(descriptor);
}

// Passes the offset with the read, so one system call does the work of two in LseekRandom and the
// descriptor's own position does not move.
void PreadRandom(benchmark::State& state) {
  const int descriptor = OpenRaw(RandomFile());
  char* buffer = Buffer().data();
  RunRandom(state, [&](const char* text, std::size_t length) {
    benchmark::DoNotOptimize(
        pread(descriptor, buffer, kRandomRead, static_cast<off_t>(FromText(text, length))));
  });
  close(descriptor);
}

// Reads go through the library's buffer, so a fetch may bring in more than the 512 bytes asked
// for.
void StdioRandom(benchmark::State& state) {
  std::FILE* file = std::fopen(RandomFile().c_str(), "rb");
  char* buffer = Buffer().data();
  RunRandom(state, [&](const char* text, std::size_t length) {
    fseeko(file, static_cast<off_t>(FromText(text, length)), SEEK_SET);
    benchmark::DoNotOptimize(std::fread(buffer, 1, kRandomRead, file));
  });
  std::fclose(file);
}

// The two queries, per call.
void VeskGetPosition(benchmark::State& state) {
  char number[VESK_NUMBER_BUFFER_SIZE];
  const VeskHandle handle = OpenVesk(SequentialFile(), number);
  // The same position as in LseekPosition, so both sides handle a number of seven digits.
  std::strcpy(number, "1048576");
  VeskSeek(handle);
  for (auto _ : state) {
    benchmark::DoNotOptimize(VeskGetPos(handle));
    // Makes the compiler treat memory as read here, so text left in number counts as used, not
    // just the returned value.
    benchmark::ClobberMemory();
  }
  VeskClose(handle);
}

void LseekPosition(benchmark::State& state) {
  const int descriptor = OpenRaw(SequentialFile());
  lseek(descriptor, 1048576, SEEK_SET);
  // Room for the 20 digits of the largest unsigned 64-bit value and a terminator.
  char text[21];
  for (auto _ : state) {
    // Moving by 0 from the current position returns the offset and leaves it unchanged, so every
    // iteration sees 1048576.
    const auto position = static_cast<std::uint64_t>(lseek(descriptor, 0, SEEK_CUR));
    *std::to_chars(text, text + 20, position).ptr = '\0';
    benchmark::DoNotOptimize(text);
  }
  close(descriptor);
}

void VeskGetSize(benchmark::State& state) {
  char number[VESK_NUMBER_BUFFER_SIZE];
  const VeskHandle handle = OpenVesk(RandomFile(), number);
  for (auto _ : state) {
    benchmark::DoNotOptimize(VeskGetSiz(handle));
    benchmark::ClobberMemory();
  }
  VeskClose(handle);
}

// Adds the conversion to text to the system call, so that both sides end with the size as decimal
// digits, here the ten of 6442450944.
void FstatSize(benchmark::State& state) {
  const int descriptor = OpenRaw(RandomFile());
  char text[21];
  for (auto _ : state) {
    struct stat status = {};
    fstat(descriptor, &status);
    *std::to_chars(text, text + 20, static_cast<std::uint64_t>(status.st_size)).ptr = '\0';
    benchmark::DoNotOptimize(text);
  }
  close(descriptor);
}

}  // namespace

// Only registers the cases. The scratch files are made when a running benchmark first asks for a
// path, which happens before its timed loop.
void RegisterFileBenchmarks() {
  using Sequential = void (*)(benchmark::State&, bool);
  const struct {
    const char* name;
    Sequential run;
  } sequential[] = {{"vesk", &VeskSequential},
                    {"syscall", &RawSequential},
                    {"stdio", &StdioSequential},
                    {"fstream", &StreamSequential}};
  for (const bool writing : {false, true}) {
    for (const auto& alternative : sequential) {
      const std::string name =
          std::string(writing ? "sequential_write/" : "sequential_read/") + alternative.name;
      // The flag is passed on to the function as its second argument. Two directions, four
      // alternatives and four sizes make 32 cases; each size divides 64 MiB evenly, so a pass ends
      // exactly at the end of the file.
      RegisterCase(name, alternative.run, writing)->Arg(512)->Arg(4096)->Arg(65536)->Arg(1 << 20);
    }
  }
  RegisterCase("random_read/vesk", &VeskRandom);
  RegisterCase("random_read/lseek_read", &LseekRandom);
  RegisterCase("random_read/pread", &PreadRandom);
  RegisterCase("random_read/fseeko_fread", &StdioRandom);
  RegisterCase("get_position/vesk", &VeskGetPosition);
  RegisterCase("get_position/lseek_to_chars", &LseekPosition);
  RegisterCase("get_size/vesk", &VeskGetSize);
  RegisterCase("get_size/fstat_to_chars", &FstatSize);
}

}  // namespace vesk_bench
