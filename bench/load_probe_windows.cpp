// vesk_load_probe DLL: loads the DLL once into this fresh process and prints
// "nanoseconds bytes", the time of LoadLibraryA and FreeLibrary and the
// working set the load added. A program of its own, linked to nothing of
// Vesk: in a process that already holds the DLL (as vesk_bench does) a load
// only counts a reference and costs nothing to measure.
#include <windows.h>
// psapi.h needs windows.h before it.
#include <psapi.h>

#include <chrono>
#include <cstdio>

namespace {

SIZE_T WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vesk_load_probe DLL\n");
    return 1;
  }
  if (GetModuleHandleA(argv[1]) != nullptr) {
    std::fprintf(stderr, "%s is loaded already\n", argv[1]);
    return 1;
  }
  const SIZE_T before = WorkingSet();
  const auto start = std::chrono::steady_clock::now();
  HMODULE module = LoadLibraryA(argv[1]);
  const SIZE_T loaded = WorkingSet();
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  FreeLibrary(module);
  const double nanoseconds =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.0f %.0f\n", nanoseconds, static_cast<double>(loaded - before));
  return 0;
}
