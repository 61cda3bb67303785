// The box of each system, behind the test seam (message_box_seam.cpp,
// which ShowSystemMessageBox goes through first).
#ifndef VESK_PLATFORM_MESSAGE_BOX_H
#define VESK_PLATFORM_MESSAGE_BOX_H

#include <cstdint>

namespace vesk::platform {

// MessageBoxA with no owner window, or its stand-in: the button pressed,
// or 0 (or less) when no box could be shown.
std::int32_t ShowBoxOfTheSystem(const char* text, const char* caption, std::uint32_t style);

}  // namespace vesk::platform

#endif  // VESK_PLATFORM_MESSAGE_BOX_H
