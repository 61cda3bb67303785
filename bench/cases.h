// The paired cases: each puts a call of Vesk beside what a host would do
// without it, on the same file in the same process.
#ifndef VESK_BENCH_CASES_H
#define VESK_BENCH_CASES_H

#include <vector>

#include "paired.h"
#include "scratch_files.h"

namespace vesk_bench {

// Makes the files and returns the cases; the files live as long as scratch.
std::vector<PairedCase> MakeCases(const vesk_test::ScratchDirectory& scratch, bool quick);

}  // namespace vesk_bench

#endif  // VESK_BENCH_CASES_H
