// Writing the counts of the coverage build (coverage.h), in that build
// alone and without counts of its own. Before the library's own immediate
// ends (ExitProcess, the stack protector's fast fail) the counts are written
// first, as no detach writes them after those.
#include "diagnostics/coverage.h"

extern "C" void __gcov_dump(void);
namespace vesk::coverage {

void WriteCountsNow() {
  __gcov_dump();
}

}  // namespace vesk::coverage
