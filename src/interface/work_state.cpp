// The process-wide state the exports share, zero at load.
#include "interface/work_state.h"

namespace vesk {

char* NumberBuffer = nullptr;
WorkValueHalves WorkValue = {0, 0};
std::uint32_t TransferCount = 0;

}  // namespace vesk
