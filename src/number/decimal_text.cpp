// Rendering WorkValue as decimal text and reading decimal text into it.
#include "number/decimal_text.h"

#include <cstdint>

#include "interface/work_state.h"
#include "number/packed_decimal.h"

namespace vesk {

namespace {

constexpr int kFormDigits = 18;

// The two characters of each packed byte, high nibble first: "0" plus the
// nibble, so the invalid pattern's nibbles come out as "?" and "<".
struct ByteCharacters {
  char pair[256][2];
};

constexpr ByteCharacters MakeByteCharacters() {
  ByteCharacters characters = {};
  for (int byte = 0; byte < 256; ++byte) {
    characters.pair[byte][0] = static_cast<char>('0' + (byte >> 4));
    characters.pair[byte][1] = static_cast<char>('0' + (byte & 0x0F));
  }
  return characters;
}

constexpr ByteCharacters kByteCharacters = MakeByteCharacters();

char* RenderByte(std::uint8_t byte, char* cursor) {
  cursor[0] = kByteCharacters.pair[byte][0];
  cursor[1] = kByteCharacters.pair[byte][1];
  return cursor + 2;
}

// The digit bytes of a value in the form, the highest first; count is the
// number of bytes up to the highest one that is not zero, so leading zero
// bytes are dropped and an odd number of digits keeps one leading "0".
char* RenderDigitBytes(const PackedDecimal& packed, int count, char* cursor) {
  if (count == 0) {
    *cursor++ = '0';
    return cursor;
  }
  for (int k = count - 1; k >= 0; --k) {
    cursor = RenderByte(packed.bytes[k], cursor);
  }
  return cursor;
}

// Negative values: their sign byte is never zero, so all ten bytes are
// rendered ("80" and 18 digits), or the invalid pattern when the magnitude
// has no packed form.
char* RenderNegative(const PackedDecimal& packed, char* cursor) {
  for (int k = kPackedSignByte; k >= 0; --k) {
    cursor = RenderByte(packed.bytes[k], cursor);
  }
  return cursor;
}

// No real size or position reaches 10^18, but one that did would otherwise
// come out as the packed form's invalid pattern. Its 19 digits are written
// in the same pairwise style instead: "0", the top digit, then 18 digits.
char* RenderAboveForm(std::int64_t value, char* cursor) {
  const auto top = static_cast<std::uint8_t>(value / kPackedLimit);
  cursor = RenderByte(top, cursor);
  const PackedDecimal packed = PackDecimal(value % kPackedLimit);
  for (int k = kPackedDigitBytes - 1; k >= 0; --k) {
    cursor = RenderByte(packed.bytes[k], cursor);
  }
  return cursor;
}

}  // namespace

void FormatDecimal(char* destination) {
  const std::int64_t value = WorkValueWhole();
  char* end = destination;
  if (value >= 0 && value < kPackedLimit) {
    PackedDecimal packed = {};
    const int count = PackDigits(static_cast<std::uint64_t>(value), &packed);
    end = RenderDigitBytes(packed, count, destination);
  } else if (value >= kPackedLimit) {
    end = RenderAboveForm(value, destination);
  } else {
    end = RenderNegative(PackDecimal(value), destination);
  }
  *end = '\0';
}

bool ParseDecimal(const char* source) {
  const char* end = source;
  while (*end != '\0') {
    ++end;
  }
  // Characters in front of the last 18 may only be zero digits.
  const char* significant = source;
  if (end - source > kFormDigits) {
    significant = end - kFormDigits;
    for (const char* cursor = source; cursor < significant; ++cursor) {
      if ((*cursor & 0x0F) != 0) {
        return false;
      }
    }
  }
  // Pairs from the right end, the left character in the high nibble; an odd
  // count leaves one character in front, read as if a "0" stood before it.
  // A nibble above 9 is outside the form: adding 6 carries it into bit 4.
  // Eight characters go at a time as one word while there are as many.
  constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
  constexpr std::uint64_t kSixes = 0x0606060606060606ull;
  PackedDecimal packed = {};
  int byte = 0;
  const char* cursor = end;
  std::uint64_t outside = 0;
  for (; cursor - significant >= 8; cursor -= 8, byte += 4) {
    const std::uint64_t nibbles =
        LoadLittleEndian(reinterpret_cast<const unsigned char*>(cursor - 8)) & kLowNibbles;
    outside |= nibbles + kSixes;
    // Byte 2j now holds the pair of characters 2j and 2j + 1.
    const std::uint64_t pairs = (nibbles << 4) | (nibbles >> 8);
    packed.bytes[byte] = static_cast<std::uint8_t>(pairs >> 48);
    packed.bytes[byte + 1] = static_cast<std::uint8_t>(pairs >> 32);
    packed.bytes[byte + 2] = static_cast<std::uint8_t>(pairs >> 16);
    packed.bytes[byte + 3] = static_cast<std::uint8_t>(pairs);
  }
  for (; cursor - significant >= 2; cursor -= 2, ++byte) {
    const unsigned high = static_cast<unsigned char>(cursor[-2]) & 0x0Fu;
    const unsigned low = static_cast<unsigned char>(cursor[-1]) & 0x0Fu;
    outside |= (high + 6) | (low + 6);
    packed.bytes[byte] = static_cast<std::uint8_t>((high << 4) | low);
  }
  if (cursor > significant) {
    const unsigned low = static_cast<unsigned char>(cursor[-1]) & 0x0Fu;
    outside |= low + 6;
    packed.bytes[byte] = static_cast<std::uint8_t>(low);
  }
  if ((outside & 0x1010101010101010ull) != 0) {
    return false;
  }
  // Text of up to 18 digits never reaches the sign byte: the value is never
  // negative.
  SetWorkValueWhole(static_cast<std::int64_t>(UnpackDigits(packed)));
  return true;
}

}  // namespace vesk
