// Upper-case hexadecimal digits for the diagnostic displays and dumps.
#include "diagnostics/hex_digits.h"

#include "diagnostics/coverage.h"

namespace vesk {

namespace {

char NibbleToHex(std::uint8_t nibble) {
  VESK_BOUNDARY(nibble == 9);
  VESK_BOUNDARY(nibble == 10);
  // The 7 skips the ASCII characters between '9' and 'A': 11 gives 0x30 + 11 + 7 = 0x42, 'B'.
  return static_cast<char>(0x30 + nibble + (nibble > 9 ? 7 : 0));
}

}  // namespace

HexPair ByteToHex(std::uint8_t byte) {
  return HexPair{NibbleToHex(static_cast<std::uint8_t>(byte >> 4)),
                 NibbleToHex(static_cast<std::uint8_t>(byte & 0x0F))};
}

// Writes no NUL, so callers can place the digits inside a longer line.
void WordToHex(std::uint32_t word, char* destination) {
  for (int k = 0; k < 4; ++k) {
    // The cast drops the higher bytes: for 0x1234ABCD, k = 1 shifts to 0x1234 and keeps 0x34.
    const HexPair pair = ByteToHex(static_cast<std::uint8_t>(word >> (24 - 8 * k)));
    destination[2 * k] = pair.high;
    destination[2 * k + 1] = pair.low;
  }
}

}  // namespace vesk
