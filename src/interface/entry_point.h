// The library's entry point: on Windows the DLL's start routine calls it at
// process and thread attach and detach.
#ifndef VESK_INTERFACE_ENTRY_POINT_H
#define VESK_INTERFACE_ENTRY_POINT_H

#include <cstdint>

#include "vesk.h"

extern "C" {

// Reports success (1) for every notification and changes nothing.
std::int32_t VESK_CALL VeskDllEntryPoint(void* instance, std::uint32_t reason, void* reserved);
}

#endif  // VESK_INTERFACE_ENTRY_POINT_H
