// ExitProcess, stood in for on POSIX.
#include <unistd.h>

#include "diagnostics/coverage.h"
#include "platform/system.h"

namespace vesk::platform {

// Like ExitProcess for a Windows host: at once, with no clean-up of ours.
void ExitSystemProcess(std::uint32_t exit_code) {
  VESK_WRITE_COVERAGE_COUNTS();
  _exit(static_cast<int>(exit_code));  // GCOVR_EXCL_LINE: runs after the counts are written
}

}  // namespace vesk::platform
