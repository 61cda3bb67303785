// Rendering WorkValue as decimal text and reading decimal text into it.
#include "number/decimal_text.h"

#include <cstdint>

#include "interface/work_state.h"
#include "number/packed_decimal.h"
#include "number/wide_division.h"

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
// The top digit is at most 9, so it is counted off rather than divided out:
// a 64-bit division would call the compiler's helper on 32-bit processors.
char* RenderAboveForm(std::int64_t value, char* cursor) {
  std::uint8_t top = 0;
  for (; value >= kPackedLimit; value -= kPackedLimit) {
    ++top;
  }
  cursor = RenderByte(top, cursor);
  const PackedDecimal packed = PackDecimal(value);
  for (int k = kPackedDigitBytes - 1; k >= 0; --k) {
    cursor = RenderByte(packed.bytes[k], cursor);
  }
  return cursor;
}

#if defined(__i386__)
// Four digits of a value below 10^4 as four characters, most significant
// first in memory, by arithmetic on the lanes of one 32-bit word: two lanes
// of two digits, then four of one. The multiplication stands for a division
// by 10, exact below 100.
std::uint32_t FourDigitCharacters(std::uint32_t value) {
  std::uint32_t lanes = (value / 100) | ((value % 100) << 16);
  const std::uint32_t tens = ((lanes * 103) >> 10) & 0x000F000Fu;
  lanes = tens | ((lanes - tens * 10) << 8);
  return lanes + 0x30303030u;
}
#endif

// Eight digits of a value below 10^8 as eight characters, most significant
// first in memory, by arithmetic on the lanes of one word. On i386 two
// 32-bit words of four, each operation one instruction where a 64-bit lane
// takes three; elsewhere one 64-bit word: two lanes of four digits, then
// four of two, then eight of one. The multiplications stand for divisions by
// 100 and by 10, exact below 10^4 and 100.
std::uint64_t EightDigitCharacters(std::uint32_t value) {
#if defined(__i386__)
  return FourDigitCharacters(value / 10000) |
         (std::uint64_t{FourDigitCharacters(value % 10000)} << 32);
#else
  std::uint64_t lanes = (value / 10000) | (std::uint64_t{value % 10000} << 32);
  const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Full;
  lanes = hundreds | ((lanes - hundreds * 100) << 16);
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Full;
  lanes = tens | ((lanes - tens * 10) << 8);
  return lanes + 0x3030303030303030ull;
#endif
}

// The quotient and the remainder of a division by 10^9 of a value below
// 10^18; both fit 32 bits, and the high word, below 2^28, is under the
// divisor: one double-word division.
std::uint32_t DivideByTenToTheNine(std::uint64_t value, std::uint32_t* quotient) {
  std::uint32_t remainder = 0;
  *quotient = DivideDoubleWord(static_cast<std::uint32_t>(value >> 32),
                               static_cast<std::uint32_t>(value), 1000000000, &remainder);
  return remainder;
}

void StoreWord(char* destination, std::uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  __builtin_memcpy(destination, &word, sizeof word);
}

// Nine digits of a value below 10^9 as nine characters.
void StoreNineDigits(char* destination, std::uint32_t value) {
  constexpr std::uint32_t kTenToTheEight = 100000000;
  destination[0] = static_cast<char>('0' + value / kTenToTheEight);
  StoreWord(destination + 1, EightDigitCharacters(value % kTenToTheEight));
}

// How many decimal digits a value from 1 to 10^18 - 1 has.
int DigitCount(std::uint64_t value) {
  static constexpr std::uint64_t kPowers[] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000};
  // log10 from log2: 1233 / 4096 is just above log10(2).
  const int estimate = ((64 - __builtin_clzll(value)) * 1233) >> 12;
  return estimate + (value >= kPowers[estimate] ? 1 : 0);
}

// A value of the form, 1 to 10^18 - 1: all 18 digits are made at once, so
// that a long value costs what a short one does, and the text starts at the
// first pair of them that is not "00" (an odd count keeps one leading "0").
char* RenderInForm(std::uint64_t value, char* destination) {
  std::uint32_t high = 0;
  const std::uint32_t low = DivideByTenToTheNine(value, &high);
  char digits[9 + 9];
  StoreNineDigits(digits, high);
  StoreNineDigits(digits + 9, low);
  int count = (DigitCount(value) + 1) & ~1;
  const char* from = digits + sizeof digits - count;
  char* to = destination;
  // Exactly count bytes: nothing behind the NUL is ever written.
  if (count >= 16) {
    __builtin_memcpy(to, from, 16);
    to += 16;
    from += 16;
    count -= 16;
  } else if (count >= 8) {
    __builtin_memcpy(to, from, 8);
    to += 8;
    from += 8;
    count -= 8;
  }
  if (count >= 4) {
    __builtin_memcpy(to, from, 4);
    to += 4;
    from += 4;
    count -= 4;
  }
  if (count >= 2) {
    __builtin_memcpy(to, from, 2);
    to += 2;
  }
  return to;
}

}  // namespace

void FormatDecimal(char* destination) {
  const std::int64_t value = WorkValueWhole();
  char* end = destination;
  if (value > 0 && value < kPackedLimit) {
    end = RenderInForm(static_cast<std::uint64_t>(value), destination);
  } else if (value == 0) {
    *end++ = '0';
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
