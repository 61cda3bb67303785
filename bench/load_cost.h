// The cost of loading the DLL into a console host (Windows only): the time
// of LoadLibraryA and FreeLibrary and the working set the load adds, each
// measured in a fresh process, Vesk's DLL and a DLL that imports
// KERNEL32.dll alone taking turns.
#ifndef VESK_BENCH_LOAD_COST_H
#define VESK_BENCH_LOAD_COST_H

#include <string>
#include <vector>

#include "paired.h"

namespace vesk_bench {

// In a child: loads the DLL, prints "nanoseconds bytes" and returns 0.
int MeasureOneLoad(const std::string& dll);

// The paired load figures: the time, and the working set as a second case.
std::vector<PairedResult> MeasureLoadCost(const std::string& program, const std::string& dll,
                                          const std::string& reference_dll, int rounds);

}  // namespace vesk_bench

#endif  // VESK_BENCH_LOAD_COST_H
