// The ten-byte packed decimal form: the packed BCD integer of the x86
// floating-point unit, built with integer arithmetic so that every
// processor gives the same bytes.
#ifndef VESK_NUMBER_PACKED_DECIMAL_H
#define VESK_NUMBER_PACKED_DECIMAL_H

#include <cstdint>

#include "vesk.h"

namespace vesk {

inline constexpr int kPackedDigitBytes = 9;
inline constexpr int kPackedSignByte = 9;
inline constexpr std::uint8_t kPackedNegative = 0x80;
// One past the largest magnitude the form holds (18 decimal digits): the
// number text carries sizes and positions up to VESK_LARGEST_NUMBER.
inline constexpr std::int64_t kPackedLimit = static_cast<std::int64_t>(VESK_LARGEST_NUMBER) + 1;

// Byte 0 holds the two least significant digits (tens in the high nibble),
// byte k the digits for 10^(2k+1) and 10^(2k), byte 9 the sign.
struct PackedDecimal {
  std::uint8_t bytes[10];
};

// Values whose magnitude is 10^18 or more have no packed form; like the
// floating-point unit's store with the invalid-operation exception masked,
// they give the form's invalid-value pattern.
PackedDecimal PackDecimal(std::int64_t value);

// The digit bytes of a magnitude below 10^18 into packed, which must be all
// zero. Works upward from the lowest pair and stops when the magnitude runs
// out, so small values cost little.
void PackDigits(std::uint64_t magnitude, PackedDecimal* packed);

}  // namespace vesk

#endif  // VESK_NUMBER_PACKED_DECIMAL_H
