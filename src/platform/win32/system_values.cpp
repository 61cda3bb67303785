// The Windows values the narrow interface restates, against <windows.h>:
// a value restated wrong fails the build here.
#include <windows.h>

#include "platform/system.h"

namespace vesk::platform {

// INVALID_HANDLE_VALUE is a pointer, no constant: its value is -1.
static_assert(kInvalidHandle == static_cast<Handle>(-1), "the failure value of an open");
static_assert(kLowestPseudoHandle == static_cast<Handle>(-6), "the lowest pseudo handle");
static_assert(kGenericRead == GENERIC_READ && kGenericWrite == GENERIC_WRITE, "access");
static_assert(kShareRead == FILE_SHARE_READ && kShareWrite == FILE_SHARE_WRITE, "sharing");
static_assert(kCreateAlways == CREATE_ALWAYS && kOpenExisting == OPEN_EXISTING &&
                  kOpenAlways == OPEN_ALWAYS,
              "creation");
static_assert(kFileBegin == FILE_BEGIN && kFileCurrent == FILE_CURRENT && kFileEnd == FILE_END,
              "move methods");
static_assert(kInvalidFileSize == INVALID_FILE_SIZE, "the failure value of a size");
static_assert(kMbOk == MB_OK && kMbOkCancel == MB_OKCANCEL, "box styles");
static_assert(kIdOk == IDOK && kIdCancel == IDCANCEL, "box answers");

}  // namespace vesk::platform
