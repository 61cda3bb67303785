// Writing the counts of the coverage build (coverage.h), in that build
// alone and without counts of its own. gcov writes a process's counts when
// it exits normally; the library's own immediate end (ExitSystemProcess) and
// the tests' children, which end with _exit, write them first. A test may
// leave a process under a file size limit smaller than the counts, which
// the system would refuse or end the process for: the limit is lifted to
// its hard limit first, as the process ends anyway.
#include <sys/resource.h>

#include "diagnostics/coverage.h"

extern "C" void __gcov_dump(void);

namespace vesk::coverage {

namespace {

void LiftSizeLimit() {
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
}

// Before gcov's own writer at exit, which runs at priority 100: destructors
// of a higher priority run before those of a lower one.
__attribute__((destructor(101))) void LiftSizeLimitBeforeTheCountsAtExit() {
  LiftSizeLimit();
}

}  // namespace

void WriteCountsNow() {
  LiftSizeLimit();
  __gcov_dump();
}

}  // namespace vesk::coverage
