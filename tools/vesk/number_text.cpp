// Decimal numbers of the command line, and the library's text made plain.
#include "number_text.h"

#include <charconv>

namespace vesk_tool {

std::optional<std::uint64_t> ParsePositionArgument(const std::string& text) {
  if (text.empty()) {
    return std::nullopt;
  }
  for (const char character : text) {
    if (character < '0' || character > '9') {
      return std::nullopt;
    }
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // With only digits left, from_chars can fail only by overflow: 99999999999999999999 does not fit
  // 64 bits and leaves value at 0, which would pass the range check if error were not tested too.
  if (error != std::errc() || end != text.data() + text.size() || value > VESK_LARGEST_NUMBER) {
    return std::nullopt;
  }
  return value;
}

std::string PlainDecimal(const char* library_text) {
  std::string text(library_text);
  const auto first = text.find_first_not_of('0');
  // "000" has no other digit and becomes "0", while an empty text stays empty.
  return first == std::string::npos ? (text.empty() ? std::string() : std::string("0"))
                                    : text.substr(first);
}

}  // namespace vesk_tool
