// The cost of loading the DLL into a console host (Windows only): the time
// of LoadLibraryA and FreeLibrary and the working set the load adds, each
// measured in a fresh process of vesk_load_probe, Vesk's DLL and a DLL that
// imports KERNEL32.dll alone taking turns.
#ifndef VESK_BENCH_LOAD_COST_H
#define VESK_BENCH_LOAD_COST_H

#include <string>
#include <vector>

#include "paired.h"

namespace vesk_bench {

// The paired load figures: the time, and the working set as a second case.
std::vector<PairedResult> MeasureLoadCost(const std::string& probe, const std::string& dll,
                                          const std::string& reference_dll, int rounds);

}  // namespace vesk_bench

#endif  // VESK_BENCH_LOAD_COST_H
