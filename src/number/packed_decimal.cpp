#include "number/packed_decimal.h"

namespace vesk {

namespace {

constexpr std::uint32_t kTenToTheEight = 100000000;
constexpr std::uint64_t kTenToTheSixteen = 10000000000000000;

std::uint8_t PackPair(std::uint32_t two_digits) {
  return static_cast<std::uint8_t>(((two_digits / 10) << 4) | (two_digits % 10));
}

// Four digit bytes from a value below 10^8, least significant pair first.
void PackEightDigits(std::uint32_t value, std::uint8_t* bytes) {
  for (int k = 0; k < 4; ++k) {
    bytes[k] = PackPair(value % 100);
    value /= 100;
  }
}

}  // namespace

PackedDecimal PackDecimal(std::int64_t value) {
  PackedDecimal packed = {};
  if (value >= kPackedLimit || value <= -kPackedLimit) {
    packed.bytes[kPackedSignByte] = 0xFF;
    packed.bytes[8] = 0xFF;
    packed.bytes[7] = 0xC0;
    return packed;
  }
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    packed.bytes[kPackedSignByte] = kPackedNegative;
    magnitude = 0 - magnitude;
  }
  // Splitting at 10^16 and 10^8 keeps all but two divisions in 32 bits.
  const auto top = static_cast<std::uint32_t>(magnitude / kTenToTheSixteen);
  const std::uint64_t rest = magnitude % kTenToTheSixteen;
  PackEightDigits(static_cast<std::uint32_t>(rest % kTenToTheEight), &packed.bytes[0]);
  PackEightDigits(static_cast<std::uint32_t>(rest / kTenToTheEight), &packed.bytes[4]);
  packed.bytes[8] = PackPair(top);
  return packed;
}

std::int64_t UnpackDecimal(const PackedDecimal& packed) {
  std::uint64_t magnitude = 0;
  for (int k = kPackedDigitBytes - 1; k >= 0; --k) {
    const std::uint8_t byte = packed.bytes[k];
    magnitude = magnitude * 100 + (byte >> 4) * 10 + (byte & 0x0F);
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  return (packed.bytes[kPackedSignByte] & kPackedNegative) != 0 ? -value : value;
}

}  // namespace vesk
