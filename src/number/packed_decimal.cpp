// Conversions between 64-bit integers and the ten-byte packed decimal form.
#include "number/packed_decimal.h"

#include "number/wide_division.h"

namespace vesk {

namespace {

constexpr std::uint32_t kTenToTheFour = 10000;
constexpr std::uint32_t kTenToTheEight = 100000000;

// Two decimal digits to their packed byte and back, by table: each pair
// then costs one division by 100 instead of three divisions.
struct PairTables {
  std::uint8_t packed_of_pair[100];
  std::uint8_t pair_of_packed[256];
};

constexpr PairTables MakePairTables() {
  PairTables tables = {};
  for (int pair = 0; pair < 100; ++pair) {
    const auto packed = static_cast<std::uint8_t>(((pair / 10) << 4) | (pair % 10));
    tables.packed_of_pair[pair] = packed;
    tables.pair_of_packed[packed] = static_cast<std::uint8_t>(pair);
  }
  return tables;
}

constexpr PairTables kPairTables = MakePairTables();

// The remainder of value / 10^8, and the quotient at *quotient: the high
// word first, then its remainder with the low word, below 10^8 so that one
// double-word division takes it.
std::uint32_t DivideByTenToTheEight(std::uint64_t value, std::uint64_t* quotient) {
  const auto high = static_cast<std::uint32_t>(value >> 32);
  std::uint32_t remainder = 0;
  const std::uint32_t quotient_low = DivideDoubleWord(
      high % kTenToTheEight, static_cast<std::uint32_t>(value), kTenToTheEight, &remainder);
  *quotient = (std::uint64_t{high / kTenToTheEight} << 32) | quotient_low;
  return remainder;
}

}  // namespace

void PackDigits(std::uint64_t magnitude, PackedDecimal* packed) {
  std::uint8_t* bytes = packed->bytes;
  int count = 0;
  // Eight digits at a time while the value is large: one 64-bit division
  // each, the rest in 32 bits.
  while (magnitude >= kTenToTheEight) {
    const std::uint32_t eight = DivideByTenToTheEight(magnitude, &magnitude);
    const std::uint32_t high = eight / kTenToTheFour;
    const std::uint32_t low = eight % kTenToTheFour;
    bytes[count] = kPairTables.packed_of_pair[low % 100];
    bytes[count + 1] = kPairTables.packed_of_pair[low / 100];
    bytes[count + 2] = kPairTables.packed_of_pair[high % 100];
    bytes[count + 3] = kPairTables.packed_of_pair[high / 100];
    count += 4;
  }
  auto rest = static_cast<std::uint32_t>(magnitude);
  while (rest >= 100) {
    bytes[count++] = kPairTables.packed_of_pair[rest % 100];
    rest /= 100;
  }
  bytes[count] = kPairTables.packed_of_pair[rest];
}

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
  PackDigits(magnitude, &packed);
  return packed;
}

// Digit bytes 0 to 7 as one word, combined in place: each byte to its value
// 0 to 99, neighbouring bytes to 0 to 9999, then to eight digits, then to
// sixteen. No loop and no branch, whatever the number of digits.
std::uint64_t UnpackDigits(const PackedDecimal& packed) {
  constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
  constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  constexpr std::uint64_t kLowPairs = 0x0000FFFF0000FFFFull;
  std::uint64_t word = LoadLittleEndian(packed.bytes);
  word -= 6 * ((word >> 4) & kLowNibbles);  // 16 * tens + ones becomes 10 * tens + ones
  word = (word & kLowBytes) + 100 * ((word >> 8) & kLowBytes);
  word = (word & kLowPairs) + 10000 * ((word >> 16) & kLowPairs);
  const std::uint64_t sixteen = (word & 0xFFFFFFFFu) + std::uint64_t{kTenToTheEight} * (word >> 32);
  return sixteen + 10000000000000000ull * kPairTables.pair_of_packed[packed.bytes[8]];
}

}  // namespace vesk
