// The call a boundary mark makes when its condition holds, in the coverage
// build alone (coverage.h). Built without counts of its own: it is the
// build's measuring, not the library.
#include "diagnostics/coverage.h"

namespace vesk::coverage {

namespace {
// Kept where the compiler must store it, so that no call is left out.
volatile unsigned marks_taken = 0;
}  // namespace

void BoundaryTaken() {
  marks_taken = marks_taken + 1;
}

}  // namespace vesk::coverage
