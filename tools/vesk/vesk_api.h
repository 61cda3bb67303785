// The twelve exports, resolved by name from a library loaded at run time,
// exactly as a host that cannot link at build time would do it.
#ifndef VESK_TOOLS_VESK_API_H
#define VESK_TOOLS_VESK_API_H

#include <string>

#include "vesk.h"
#include "vesk_exports.h"

namespace vesk_tool {

// One pointer per export, each of the type vesk.h declares it with.
struct VeskApi {
#define VESK_API_MEMBER(ordinal, name, argument_bytes) decltype(&::name) name;
  VESK_EXPORTS(VESK_API_MEMBER)
#undef VESK_API_MEMBER
};

// Loads the library from explicit_path when it is not empty, else from the
// directory of this program, its ../lib, and last the system's own search.
// On failure returns false and says why in *error.
bool LoadVeskApi(const std::string& explicit_path, const char* program_path, VeskApi* api,
                 std::string* error);

}  // namespace vesk_tool

#endif  // VESK_TOOLS_VESK_API_H
