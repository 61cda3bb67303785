// The ten-byte packed decimal form: the packed BCD integer of the x86
// floating-point unit, built with integer arithmetic so that every
// processor gives the same bytes.
#ifndef VESK_NUMBER_PACKED_DECIMAL_H
#define VESK_NUMBER_PACKED_DECIMAL_H

#include <cstdint>

namespace vesk {

inline constexpr int kPackedDigitBytes = 9;
inline constexpr int kPackedSignByte = 9;
inline constexpr std::uint8_t kPackedNegative = 0x80;
// The largest magnitude the form holds: 18 decimal digits.
inline constexpr std::int64_t kPackedLimit = 1000000000000000000;

// Byte 0 holds the two least significant digits (tens in the high nibble),
// byte k the digits for 10^(2k+1) and 10^(2k), byte 9 the sign.
struct PackedDecimal {
  std::uint8_t bytes[10];
};

// Values whose magnitude is 10^18 or more have no packed form; like the
// floating-point unit's store with the invalid-operation exception masked,
// they give the form's invalid-value pattern.
PackedDecimal PackDecimal(std::int64_t value);

// Every nibble must be a decimal digit; the caller makes sure of it.
std::int64_t UnpackDecimal(const PackedDecimal& packed);

}  // namespace vesk

#endif  // VESK_NUMBER_PACKED_DECIMAL_H
