// ExitProcess, passed straight through.
#include <windows.h>

#include "platform/system.h"

namespace vesk::platform {

void ExitSystemProcess(std::uint32_t exit_code) {
  ExitProcess(exit_code);
}

}  // namespace vesk::platform
