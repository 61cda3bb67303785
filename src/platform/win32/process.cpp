// ExitProcess, passed straight through.
#include <windows.h>

#include "diagnostics/coverage.h"
#include "platform/system.h"

namespace vesk::platform {

void ExitSystemProcess(std::uint32_t exit_code) {
  VESK_WRITE_COVERAGE_COUNTS();
  ExitProcess(exit_code);  // GCOVR_EXCL_LINE: runs after the counts are written
}

}  // namespace vesk::platform
