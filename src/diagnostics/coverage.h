// The library's marks for the coverage build (VESK_COVERAGE, the
// linux-coverage and win32-coverage presets, which scripts/coverage runs);
// in every other build they are nothing at all.
//
// VESK_BOUNDARY(condition) names the edge of a comparison with a limit: a
// branch taken both ways says nothing of the value at its edge (a bound one
// off passes every test of values either side of it). In the coverage build
// each mark is a branch of its own, taken when the condition holds, and the
// report lists every mark and whether a test took it. A mark stands on a
// line of its own and tests one comparison, so that the line's two branches
// are the mark's alone (the idea is SQLite's testcase()).
//
// VESK_WRITE_COVERAGE_COUNTS() writes the counts of the process now, before
// a call that ends it at once, where the counts would be lost otherwise.
#ifndef VESK_DIAGNOSTICS_COVERAGE_H
#define VESK_DIAGNOSTICS_COVERAGE_H

#if defined(VESK_COVERAGE)

namespace vesk::coverage {

// Does nothing that can be left out: the call is the branch's one effect.
void BoundaryTaken();
// The counts of every object of the library in this module, written now.
void WriteCountsNow();

}  // namespace vesk::coverage

#define VESK_BOUNDARY(condition)         \
  do {                                   \
    if (condition) {                     \
      ::vesk::coverage::BoundaryTaken(); \
    }                                    \
  } while (false)
#define VESK_WRITE_COVERAGE_COUNTS() ::vesk::coverage::WriteCountsNow()

#else

// Never evaluated: sizeof keeps the condition compiled and its names used.
#define VESK_BOUNDARY(condition) static_cast<void>(sizeof(condition))
#define VESK_WRITE_COVERAGE_COUNTS() static_cast<void>(0)

#endif

#endif  // VESK_DIAGNOSTICS_COVERAGE_H
