#include <benchmark/benchmark.h>

namespace vesk_bench {
void RegisterFileBenchmarks();
void RegisterNumberBenchmarks();
}  // namespace vesk_bench

int main(int argc, char** argv) {
  vesk_bench::RegisterFileBenchmarks();
  vesk_bench::RegisterNumberBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
