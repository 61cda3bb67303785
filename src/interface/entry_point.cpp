// The library's entry point, which only reports success.
#include "interface/entry_point.h"

extern "C" {

// Nothing to set up and nothing to tear down: all state is static and
// constant-initialized, and files a host left open stay the host's. Doing
// no work here also keeps the loader lock free of the library's code; the
// DLL's start routine (platform/win32/dll_start.cpp) calls only KERNEL32
// functions that are safe under it before it comes here.
std::int32_t VESK_CALL VeskDllEntryPoint(void* /*instance*/, std::uint32_t /*reason*/,
                                         void* /*reserved*/) {
  return 1;
}
}
