// Decimal numbers on the command line, checked before the library sees them.
#ifndef VESK_TOOLS_NUMBER_TEXT_H
#define VESK_TOOLS_NUMBER_TEXT_H

#include <cstdint>
#include <optional>
#include <string>

#include "vesk.h"

namespace vesk_tool {

// Digits only, at least one, value at most VESK_LARGEST_NUMBER (the largest
// position the library's number text carries); anything else
// (a sign, a blank, a letter) is malformed rather than read the lenient way
// the library reads it.
std::optional<std::uint64_t> ParsePositionArgument(const std::string& text);

// The library's text ("05", "0100") without its leading zeros ("5", "100").
std::string PlainDecimal(const char* library_text);

}  // namespace vesk_tool

#endif  // VESK_TOOLS_NUMBER_TEXT_H
