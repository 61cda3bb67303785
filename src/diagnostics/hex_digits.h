// Upper-case hexadecimal digits, most significant first, as the diagnostic
// displays and dumps show bytes and addresses.
#ifndef VESK_DIAGNOSTICS_HEX_DIGITS_H
#define VESK_DIAGNOSTICS_HEX_DIGITS_H

#include <cstdint>

namespace vesk {

struct HexPair {
  char high;
  char low;
};

// The byte's two upper-case hexadecimal digits, high nibble first.
HexPair ByteToHex(std::uint8_t byte);

// Eight digits, most significant first, at destination.
void WordToHex(std::uint32_t word, char* destination);

}  // namespace vesk

#endif  // VESK_DIAGNOSTICS_HEX_DIGITS_H
