// The DLL entry point: the system calls it at process and thread attach
// and detach.
#ifndef VESK_INTERFACE_ENTRY_POINT_H
#define VESK_INTERFACE_ENTRY_POINT_H

#include <cstdint>

#include "vesk.h"

extern "C" {

// The DLL's entry point, called at process and thread attach and detach.
std::int32_t VESK_CALL VeskDllEntryPoint(void* instance, std::uint32_t reason, void* reserved);
}

#endif  // VESK_INTERFACE_ENTRY_POINT_H
