// Conversions between 64-bit integers and the ten-byte packed decimal form.
#include "number/packed_decimal.h"

#include "number/digit_words.h"
#include "number/wide_division.h"

namespace vesk {

namespace {

// Two decimal digits to their packed byte, by table: each pair then costs
// one division by 100 instead of three divisions.
struct PairTable {
  std::uint8_t packed_of_pair[100];
};

constexpr PairTable MakePairTable() {
  PairTable table = {};
  for (int pair = 0; pair < 100; ++pair) {
    table.packed_of_pair[pair] = static_cast<std::uint8_t>(((pair / 10) << 4) | (pair % 10));
  }
  return table;
}

constexpr PairTable kPairTable = MakePairTable();

}  // namespace

void PackDigits(std::uint64_t magnitude, PackedDecimal* packed) {
  std::uint8_t* bytes = packed->bytes;
  int count = 0;
  // Eight digits at a time while the value is large: one 64-bit division
  // each, the rest in 32 bits.
  while (magnitude >= kTenToTheEight) {
    std::uint32_t eight = 0;
    magnitude = DivideByTenToTheEight(magnitude, &eight);
    const std::uint32_t high = eight / kTenToTheFour;
    const std::uint32_t low = eight % kTenToTheFour;
    bytes[count] = kPairTable.packed_of_pair[low % 100];
    bytes[count + 1] = kPairTable.packed_of_pair[low / 100];
    bytes[count + 2] = kPairTable.packed_of_pair[high % 100];
    bytes[count + 3] = kPairTable.packed_of_pair[high / 100];
    count += 4;
  }
  auto rest = static_cast<std::uint32_t>(magnitude);
  while (rest >= 100) {
    bytes[count++] = kPairTable.packed_of_pair[rest % 100];
    rest /= 100;
  }
  bytes[count] = kPairTable.packed_of_pair[rest];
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

}  // namespace vesk
