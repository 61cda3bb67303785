// The twelve exports, resolved by name from a library loaded at run time,
// exactly as a host that cannot link at build time would do it.
#ifndef VESK_TOOLS_VESK_API_H
#define VESK_TOOLS_VESK_API_H

#include <string>

#include "vesk.h"

namespace vesk_tool {

struct VeskApi {
  char*(VESK_CALL* DllInit)(char*);
  int32_t(VESK_CALL* Dll_Info)();
  int32_t(VESK_CALL* VeskClose)(VeskHandle);
  int32_t(VESK_CALL* VeskGetPos)(VeskHandle);
  uint32_t(VESK_CALL* VeskGetSiz)(VeskHandle);
  VeskHandle(VESK_CALL* VeskOpenR)(const char*);
  VeskHandle(VESK_CALL* VeskOpenRW)(const char*);
  VeskHandle(VESK_CALL* VeskOpenW)(const char*);
  uint32_t(VESK_CALL* VeskRead)(VeskHandle, void*, uint32_t, uint32_t);
  VeskHandle(VESK_CALL* VeskSeek)(VeskHandle);
  int32_t(VESK_CALL* VeskSetEOF)(VeskHandle);
  uint32_t(VESK_CALL* VeskWrite)(VeskHandle, const void*, uint32_t, uint32_t);
};

// Loads the library from explicit_path when it is not empty, else from the
// directory of this program, its ../lib, and last the system's own search.
// On failure returns false and says why in *error.
bool LoadVeskApi(const std::string& explicit_path, const char* program_path, VeskApi* api,
                 std::string* error);

}  // namespace vesk_tool

#endif  // VESK_TOOLS_VESK_API_H
