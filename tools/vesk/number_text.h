// Decimal numbers on the command line, checked before the library sees them.
#ifndef VESK_TOOLS_NUMBER_TEXT_H
#define VESK_TOOLS_NUMBER_TEXT_H

#include <cstdint>
#include <optional>
#include <string>

namespace vesk_tool {

// The largest position the library's number text carries: 10^18 - 1.
inline constexpr std::uint64_t kLargestPosition = 999999999999999999ULL;

// Digits only, at least one, value at most kLargestPosition; anything else
// (a sign, a blank, a letter) is malformed rather than read the lenient way
// the library reads it.
std::optional<std::uint64_t> ParsePositionArgument(const std::string& text);

// The library's text ("05", "0100") without its leading zeros ("5", "100").
std::string PlainDecimal(const char* library_text);

}  // namespace vesk_tool

#endif  // VESK_TOOLS_NUMBER_TEXT_H
