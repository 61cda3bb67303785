// Dividing a value by 10^8, the one 64-bit division the number text needs.
// Where words have 64 bits the compiler makes it a multiplication; where
// they have 32 its 64-bit division would be a call of the compiler's helper
// (libgcc's __udivdi3, __aeabi_uldivmod on Arm), which Vesk.dll cannot link
// and which costs as much as the rest of a rendering.
#ifndef VESK_NUMBER_WIDE_DIVISION_H
#define VESK_NUMBER_WIDE_DIVISION_H

#include <cstdint>

#include "number/digit_words.h"

namespace vesk {

// value / 10^8, and value % 10^8 at *remainder, for a value below 2^60
// (every value of the form is).
inline std::uint64_t DivideByTenToTheEight(std::uint64_t value, std::uint32_t* remainder) {
  if constexpr (kWordsHave64Bits) {
    const std::uint64_t quotient = value / kTenToTheEight;
    *remainder = static_cast<std::uint32_t>(value - quotient * kTenToTheEight);
    return quotient;
  } else {
    // 2^32 / 10^8 is 42.94967296 exactly, so the quotient is 42 * high,
    // plus 0.94967296 * high (the upper half of high times that fraction in
    // 32 bits, less than 1.01 short for a high word below 2^28), plus
    // low / 10^8. Each part rounded down, the sum is 0 to 2 short of the
    // quotient; one more makes it at most 1 off either way, which the
    // remainder, between -10^8 and 2 * 10^8, shows and puts right.
    constexpr std::uint32_t kFractionOfHigh = 4078814305u;  // 0.94967296 * 2^32
    const auto high = static_cast<std::uint32_t>(value >> 32);
    const auto low = static_cast<std::uint32_t>(value);
    const auto fraction_part =
        static_cast<std::uint32_t>((std::uint64_t{high} * kFractionOfHigh) >> 32);
    std::uint64_t quotient = std::uint64_t{high} * 42 + (fraction_part + low / kTenToTheEight + 1);
    std::uint32_t rest = low - static_cast<std::uint32_t>(quotient) * kTenToTheEight;
    if (static_cast<std::int32_t>(rest) < 0) {
      rest += kTenToTheEight;
      --quotient;
    } else if (rest >= kTenToTheEight) {
      rest -= kTenToTheEight;
      ++quotient;
    }
    *remainder = rest;
    return quotient;
  }
}

}  // namespace vesk

#endif  // VESK_NUMBER_WIDE_DIVISION_H
