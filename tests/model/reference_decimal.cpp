/*
 * Plain digit-by-digit conversions between values and number text, simple enough to serve as the
 * expected answer.
 */
#include "model/reference_decimal.h"

namespace vesk_model {

std::string RenderDecimal(std::int64_t value) {
  std::string digits = std::to_string(value);
  if (value != 0 && digits.size() % 2 == 1) {
    digits.insert(digits.begin(), '0');
  }
  return digits;
}

std::optional<std::int64_t> ReadDecimal(const std::string& text) {
  std::int64_t value = 0;
  int significant = 0;
  for (const char character : text) {
    const int digit = character & 0x0F;
    if (digit > 9) {
      return std::nullopt;
    }
    if (significant > 0 || digit != 0) {
      // Leading zeros are not counted, so any number of them passes; a 19th significant digit is
      // refused before value could overflow.
      if (++significant > 18) {
        return std::nullopt;
      }
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace vesk_model
