// The decimal number text written out plainly, independent of the library's
// packed form, so that the model can predict every text.
#ifndef VESK_TESTS_MODEL_REFERENCE_DECIMAL_H
#define VESK_TESTS_MODEL_REFERENCE_DECIMAL_H

#include <cstdint>
#include <optional>
#include <string>

namespace vesk_model {

// 0 is "0"; other values have an even number of digits, odd counts with one
// leading "0". For values from 0 to 10^18 - 1.
std::string RenderDecimal(std::int64_t value);

// Each character stands for its low four bits; the value when every one is
// a decimal digit and the value is below 10^18, else nothing.
std::optional<std::int64_t> ReadDecimal(const std::string& text);

}  // namespace vesk_model

#endif  // VESK_TESTS_MODEL_REFERENCE_DECIMAL_H
