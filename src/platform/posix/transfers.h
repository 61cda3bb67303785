// The transfers of the POSIX layer, past their first system call.
#ifndef VESK_PLATFORM_POSIX_TRANSFERS_H
#define VESK_PLATFORM_POSIX_TRANSFERS_H

#include <sys/types.h>

#include <cstdint>

#include "platform/system.h"

namespace vesk::platform::posix {

// The rest of a read or write of count bytes at bytes on an open handle,
// whose first system call, for all of count (at most 2^30 bytes), gave
// result: what ReadSystemFile and WriteSystemFile do once that call moved
// less than asked. A test cuts a first call short through them.
TransferOutcome FinishFirstRead(Handle handle, char* bytes, std::uint32_t count, ssize_t result,
                                std::uint32_t* moved);
TransferOutcome FinishFirstWrite(Handle handle, char* bytes, std::uint32_t count, ssize_t result,
                                 std::uint32_t* moved);

}  // namespace vesk::platform::posix

#endif  // VESK_PLATFORM_POSIX_TRANSFERS_H
