// Shared by the benchmark cases: a page-cached scratch file, so that every
// alternative reads and writes the same bytes from memory, not from disk.
#ifndef VESK_BENCH_BENCH_FILE_H
#define VESK_BENCH_BENCH_FILE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vesk_bench {

inline constexpr std::uint64_t kSequentialFileSize = 64ull << 20;
// Random reads land anywhere in a sparse file of 6 GiB: positions past 4 GiB.
inline constexpr std::uint64_t kRandomFileSize = 6ull << 30;

// The path of a file of the given size in the benchmarks' scratch
// directory, made once and read through once so that it is in the cache.
const std::string& SequentialFile();
const std::string& RandomFile();

// Decimal texts of random 512-byte-aligned positions in the random file,
// the way a host holds them.
const std::vector<std::string>& RandomPositionTexts();

// Registers a case that also reports its fastest repetition beside the
// median. Every alternative is registered the same way.
template <typename... Arguments>
benchmark::internal::Benchmark* RegisterCase(const std::string& name, Arguments&&... arguments) {
  return benchmark::RegisterBenchmark(name.c_str(), std::forward<Arguments>(arguments)...)
      ->ComputeStatistics("min", [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
      });
}

}  // namespace vesk_bench

#endif  // VESK_BENCH_BENCH_FILE_H
