// Rendering WorkValue as decimal text and reading decimal text into it.
//
// Both follow the packed decimal form's structure, a pair of digits a byte,
// and both are made for few instructions, since every size and position a
// host asks for goes through them: the rendering writes each pair from a
// table of the hundred pairs, taking the pairs off the value by fixed-point
// multiplication (one multiplication a pair); the reading takes eight
// characters at a time as one word.
#include "number/decimal_text.h"

#include <cstddef>
#include <cstdint>

#include "interface/work_state.h"
#include "number/packed_decimal.h"
#include "number/wide_division.h"

namespace vesk {

namespace {

constexpr int kFormDigits = 18;
constexpr std::uint32_t kTenToTheEight = 100000000;

// The two characters of each pair of digits, "00" to "99".
struct PairCharacters {
  char pair[100][2];
};

constexpr PairCharacters MakePairCharacters() {
  PairCharacters characters = {};
  for (int pair = 0; pair < 100; ++pair) {
    characters.pair[pair][0] = static_cast<char>('0' + pair / 10);
    characters.pair[pair][1] = static_cast<char>('0' + pair % 10);
  }
  return characters;
}

constexpr PairCharacters kPairCharacters = MakePairCharacters();

[[gnu::always_inline]] inline char* PutPair(std::size_t pair, char* cursor) {
  __builtin_memcpy(cursor, kPairCharacters.pair[pair], 2);
  return cursor + 2;
}

// Any packed byte as its two characters, "0" plus each nibble: the invalid
// pattern's nibbles come out as "?" and "<".
char* PutPackedByte(std::uint8_t byte, char* cursor) {
  cursor[0] = static_cast<char>('0' + (byte >> 4));
  cursor[1] = static_cast<char>('0' + (byte & 0x0F));
  return cursor + 2;
}

#if defined(__SIZEOF_INT128__)

// Fixed point with 64 fractional bits: value * ceil(2^64 / 10^(2k)) holds the
// top pair of a value of k + 1 pairs in its upper half and the rest as a
// fraction in its lower half, exact for every value below 1.8 * 10^19 /
// 10^(2k) (the error stays below the fraction's resolution through all
// k multiplications by 100), which covers every value that reaches it.
struct Fraction {
  std::uint64_t bits;
};

// The processor's 64 by 64 bit product (one instruction), a GNU extension.
__extension__ typedef unsigned __int128 WideProduct;

// The upper and the lower half of factor * fraction. On x86-64 one mul
// leaves them in rdx and rax, where the next multiplication wants the
// fraction; the compiler's own code shuffles them between registers.
[[gnu::always_inline]] inline Fraction MultiplyFraction(std::uint64_t fraction,
                                                        std::uint64_t factor, std::size_t* pair) {
#if defined(__x86_64__)
  std::uint64_t high = 0;
  asm("mulq %[factor]" : "+a"(fraction), "=d"(high) : [factor] "r"(factor) : "cc");
  *pair = high;
  return Fraction{fraction};
#else
  const WideProduct product = static_cast<WideProduct>(fraction) * factor;
  *pair = static_cast<std::size_t>(product >> 64);
  return Fraction{static_cast<std::uint64_t>(product)};
#endif
}

[[gnu::always_inline]] inline Fraction FirstPair(std::uint64_t value, std::uint64_t scale,
                                                 std::size_t* pair) {
  return MultiplyFraction(value, scale, pair);
}

[[gnu::always_inline]] inline Fraction NextPair(Fraction fraction, std::size_t* pair) {
  return MultiplyFraction(fraction.bits, 100, pair);
}

// ceil(2^64 / 10^(2k)) for k = 1 to 4.
constexpr std::uint64_t kScaleOfPairs[] = {0, 184467440737095517ull, 1844674407370956ull,
                                           18446744073710ull, 184467440738ull};

// The kPairs (2 to 5) pairs of a value below 100^kPairs, the first one
// whatever it is ("00" included), in straight code.
template <int kPairs>
[[gnu::always_inline]] inline char* PutPairs(std::uint64_t value, char* cursor) {
  std::size_t pair = 0;
  Fraction fraction = FirstPair(value, kScaleOfPairs[kPairs - 1], &pair);
  cursor = PutPair(pair, cursor);
#pragma GCC unroll 4
  for (int k = 1; k < kPairs; ++k) {
    fraction = NextPair(fraction, &pair);
    cursor = PutPair(pair, cursor);
  }
  return cursor;
}

// A value below 10^10: its pairs from the first that is not "00".
[[gnu::always_inline]] inline char* PutLeadingPairs(std::uint64_t value, char* cursor) {
  if (value < 100) {
    return PutPair(static_cast<std::uint32_t>(value), cursor);
  }
  if (value < 10000) {
    return PutPairs<2>(value, cursor);
  }
  if (value < 1000000) {
    return PutPairs<3>(value, cursor);
  }
  if (value < kTenToTheEight) {
    return PutPairs<4>(value, cursor);
  }
  return PutPairs<5>(value, cursor);
}

// A value of the form, 1 to 10^18 - 1. From 10^10 on, the pairs above the
// last four are two to five.
[[gnu::always_inline]] inline char* RenderInForm(std::uint64_t value, char* cursor) {
  if (value < 10000000000ull) {
    return PutLeadingPairs(value, cursor);
  }
  const std::uint64_t high = value / kTenToTheEight;
  const std::uint64_t low = value - high * kTenToTheEight;
  if (high >= 1000000) {
    cursor = high >= kTenToTheEight ? PutPairs<5>(high, cursor) : PutPairs<4>(high, cursor);
  } else {
    cursor = high >= 10000 ? PutPairs<3>(high, cursor) : PutPairs<2>(high, cursor);
  }
  return PutPairs<4>(low, cursor);
}

#else

// Where no processor instruction multiplies 64 by 64 bits (i386, 32-bit
// Arm), the same with 32 fractional bits on values below 10^4, each
// multiplication 32 by 32 bits, and the value split by one double-word
// division at a time.
[[gnu::always_inline]] inline std::uint32_t FirstPairOfFour(std::uint32_t value,
                                                            std::uint32_t* fraction) {
  const std::uint64_t product = std::uint64_t{value} * 42949673u;  // ceil(2^32 / 100)
  *fraction = static_cast<std::uint32_t>(product);
  return static_cast<std::uint32_t>(product >> 32);
}

[[gnu::always_inline]] inline std::uint32_t NextPairOfFour(std::uint32_t* fraction) {
  const std::uint64_t product = std::uint64_t{*fraction} * 100;
  *fraction = static_cast<std::uint32_t>(product);
  return static_cast<std::uint32_t>(product >> 32);
}

// Both pairs of a value below 10^4, leading "00" included.
[[gnu::always_inline]] inline char* PutTwoPairs(std::uint32_t value, char* cursor) {
  std::uint32_t fraction = 0;
  cursor = PutPair(FirstPairOfFour(value, &fraction), cursor);
  return PutPair(NextPairOfFour(&fraction), cursor);
}

// A value below 10^4 from its first pair that is not "00".
[[gnu::always_inline]] inline char* PutLeadingFour(std::uint32_t value, char* cursor) {
  return value < 100 ? PutPair(value, cursor) : PutTwoPairs(value, cursor);
}

// A value below 10^8 from its first pair that is not "00", or all four.
[[gnu::always_inline]] inline char* PutEight(std::uint32_t value, bool leading, char* cursor) {
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value - high * 10000;
  if (leading && high == 0) {
    return PutLeadingFour(low, cursor);
  }
  cursor = leading ? PutLeadingFour(high, cursor) : PutTwoPairs(high, cursor);
  return PutTwoPairs(low, cursor);
}

char* RenderInForm(std::uint64_t value, char* cursor) {
  const auto value_high = static_cast<std::uint32_t>(value >> 32);
  const auto value_low = static_cast<std::uint32_t>(value);
  if (value_high == 0 && value_low < kTenToTheEight) {
    return PutEight(value_low, true, cursor);
  }
  // value / 10^8 as its 32-bit halves, the high word first.
  std::uint32_t low = 0;
  const std::uint32_t quotient_high = value_high / kTenToTheEight;
  const std::uint32_t quotient_low =
      DivideDoubleWord(value_high % kTenToTheEight, value_low, kTenToTheEight, &low);
  if (quotient_high == 0 && quotient_low < kTenToTheEight) {
    cursor = PutEight(quotient_low, true, cursor);
  } else {
    // The quotient, below 10^10: its top pair, then eight digits.
    std::uint32_t middle = 0;
    const std::uint32_t top =
        DivideDoubleWord(quotient_high, quotient_low, kTenToTheEight, &middle);
    cursor = PutPair(top, cursor);
    cursor = PutEight(middle, false, cursor);
  }
  return PutEight(low, false, cursor);
}

#endif

// Negative values: their sign byte is never zero, so all ten bytes are
// rendered ("80" and 18 digits), or the invalid pattern when the magnitude
// has no packed form.
char* RenderNegative(const PackedDecimal& packed, char* cursor) {
  for (int k = kPackedSignByte; k >= 0; --k) {
    cursor = PutPackedByte(packed.bytes[k], cursor);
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
  cursor = PutPair(top, cursor);
  const PackedDecimal packed = PackDecimal(value);
  for (int k = kPackedDigitBytes - 1; k >= 0; --k) {
    cursor = PutPackedByte(packed.bytes[k], cursor);
  }
  return cursor;
}

constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;

// The value of eight characters taken as one word, the first character in
// the lowest byte and the most significant: each the digit in its low four
// bits. A nibble above 9 is outside the form: adding 6 carries it into bit
// 4, which *outside collects.
[[gnu::always_inline]] inline std::uint64_t EightDigitsValue(std::uint64_t characters,
                                                             std::uint64_t* outside) {
  std::uint64_t digits = characters & kLowNibbles;
  *outside |= digits + 0x0606060606060606ull;
  // Byte 2j now holds the pair of digits 2j and 2j + 1 as a number.
  digits = digits * 10 + (digits >> 8);
  // Pairs 0 and 2 times 10^6 and 100, pairs 1 and 3 times 10^4 and 1, all
  // four sums in the upper half: two multiplications for the last steps.
  constexpr std::uint64_t kPairs = 0x000000FF000000FFull;
  constexpr std::uint64_t kFirstAndThird = 100 + (1000000ull << 32);
  constexpr std::uint64_t kSecondAndFourth = 1 + (10000ull << 32);
  return ((digits & kPairs) * kFirstAndThird + ((digits >> 16) & kPairs) * kSecondAndFourth) >> 32;
}

constexpr std::uint64_t kAsciiZeros = 0x3030303030303030ull;

// The digits the last ParseNumberBuffer read, in static storage like all the
// library's state (calls never overlap): right-aligned in three words,
// eight to a word, the first digit of each in its lowest byte: the (at most
// four) in front of the last sixteen, the eight in front of the last
// eight, the last eight. whole is false when the text was read otherwise
// (21 characters or more).
struct NumberDigits {
  std::uint64_t words[3];
  bool whole;
};
NumberDigits number_digits;

// A word of characters, the first in the lowest byte, into memory.
[[gnu::always_inline]] inline void StoreWord(char* destination, std::uint64_t word) {
  word = LittleEndianWord(word);
  __builtin_memcpy(destination, &word, sizeof word);
}

// The first two and four characters of a word into memory.
[[gnu::always_inline]] inline void StoreTwo(char* destination, std::uint64_t word) {
  auto two = static_cast<std::uint16_t>(word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  two = __builtin_bswap16(two);
#endif
  __builtin_memcpy(destination, &two, sizeof two);
}

[[gnu::always_inline]] inline void StoreFour(char* destination, std::uint64_t word) {
  auto four = static_cast<std::uint32_t>(word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  four = __builtin_bswap32(four);
#endif
  __builtin_memcpy(destination, &four, sizeof four);
}

// The first count (2, 4, 6 or 8) characters of a word, and no byte more.
[[gnu::always_inline]] inline void StoreCharacters(std::uint64_t word, int count,
                                                   char* destination) {
  if (count == 8) {
    StoreWord(destination, word);
  } else if (count == 6) {
    StoreFour(destination, word);
    StoreTwo(destination + 4, word >> 32);
  } else if (count == 4) {
    StoreFour(destination, word);
  } else {
    StoreTwo(destination, word);
  }
}

// The bytes of a word that are zero, as their top bits: exact up to the
// first zero byte, which is all that is asked of it.
[[gnu::always_inline]] inline std::uint64_t ZeroBytes(std::uint64_t word) {
  return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

// The characters of a word of text, first character lowest, that lie in
// front of its character at place count (0 to 8), moved up to the top so
// that zero bytes, read as zero digits, stand in front of them.
[[gnu::always_inline]] inline std::uint64_t FirstCharactersAtTheTop(std::uint64_t word, int count) {
  return count == 0 ? 0 : word << (8 * (8 - count));
}

// Values no size or position takes, kept out of the way of those that do.
[[gnu::noinline, gnu::cold]] char* RenderOutsideForm(std::int64_t value, char* destination) {
  if (value >= kPackedLimit) {
    return RenderAboveForm(value, destination);
  }
  return RenderNegative(PackDecimal(value), destination);
}

}  // namespace

void FormatDecimal(char* destination) {
  const std::int64_t value = WorkValueWhole();
  char* end = destination;
  // 1 to 10^18 - 1 in one comparison: 0 and the negatives wrap round above.
  if (static_cast<std::uint64_t>(value) - 1 < static_cast<std::uint64_t>(kPackedLimit) - 1) {
    end = RenderInForm(static_cast<std::uint64_t>(value), destination);
  } else if (value == 0) {
    *end++ = '0';
  } else {
    end = RenderOutsideForm(value, destination);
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
  // Eight characters at a time from the right end while there are as many;
  // the rest, fewer than eight, as the top of one more word.
  std::uint64_t outside = 0;
  std::uint64_t value = 0;
  std::uint64_t scale = 1;
  const char* cursor = end;
  for (; cursor - significant >= 8; cursor -= 8, scale *= kTenToTheEight) {
    value += scale * EightDigitsValue(LoadLittleEndian(cursor - 8), &outside);
  }
  if (cursor > significant) {
    std::uint64_t rest = 0;
    const auto count = static_cast<int>(cursor - significant);
    __builtin_memcpy(&rest, significant, static_cast<unsigned>(count));
    rest = LittleEndianWord(rest);
    value += scale * EightDigitsValue(FirstCharactersAtTheTop(rest, count), &outside);
  }
  if ((outside & 0x1010101010101010ull) != 0) {
    return false;
  }
  // Text of up to 18 digits never reaches 10^18: the value is never
  // negative.
  SetWorkValueWhole(static_cast<std::int64_t>(value));
  return true;
}

namespace {

// Text too long for the buffer's 21 bytes, out of the way of the rest.
[[gnu::noinline, gnu::cold]] bool ParseLongText(const char* buffer) {
  return ParseDecimal(buffer);
}

}  // namespace

bool ParseNumberBuffer(const char* buffer) {
  NumberDigits* digits = &number_digits;
  // The buffer's first 21 bytes, in three words: 0-7, 8-15 and 13-20.
  const std::uint64_t first = LoadLittleEndian(buffer);
  const std::uint64_t second = LoadLittleEndian(buffer + 8);
  int length = 0;
  if (const std::uint64_t zeros = ZeroBytes(first); zeros != 0) {
    length = __builtin_ctzll(zeros) / 8;
  } else if (const std::uint64_t zeros_second = ZeroBytes(second); zeros_second != 0) {
    length = 8 + __builtin_ctzll(zeros_second) / 8;
  } else if (const std::uint64_t zeros_third = ZeroBytes(LoadLittleEndian(buffer + 13));
             zeros_third != 0) {
    length = 13 + __builtin_ctzll(zeros_third) / 8;
  } else {
    digits->words[0] = digits->words[1] = digits->words[2] = 0;
    digits->whole = false;
    return ParseLongText(buffer);  // 21 characters or more
  }
  // The last eight characters, the eight in front of them and the (up to
  // four) in front of those, each right-aligned in a word of its own.
  std::uint64_t outside = 0;
  std::uint64_t value = 0;
  std::uint64_t* words = digits->words;
  if (length <= 8) {
    words[0] = 0;
    words[1] = 0;
    words[2] = FirstCharactersAtTheTop(first, length) & kLowNibbles;
    value = EightDigitsValue(words[2], &outside);
  } else if (length <= 16) {
    words[0] = 0;
    words[1] = FirstCharactersAtTheTop(first, length - 8) & kLowNibbles;
    words[2] = LoadLittleEndian(buffer + length - 8) & kLowNibbles;
    value = EightDigitsValue(words[1], &outside) * kTenToTheEight +
            EightDigitsValue(words[2], &outside);
  } else {
    // One to four characters, at the top of their word: bytes 4 and 5 may
    // only hold zero digits (characters in front of the last 18), bytes 6
    // and 7 are the top pair.
    words[0] = FirstCharactersAtTheTop(first, length - 16) & kLowNibbles;
    if ((words[0] & 0x0000FFFF00000000ull) != 0) {
      return false;
    }
    outside |= words[0] + 0x0606000000000000ull;
    const std::uint64_t top = ((words[0] >> 48) & 0x0F) * 10 + (words[0] >> 56);
    words[1] = LoadLittleEndian(buffer + length - 16) & kLowNibbles;
    words[2] = LoadLittleEndian(buffer + length - 8) & kLowNibbles;
    value = (top * kTenToTheEight + EightDigitsValue(words[1], &outside)) * kTenToTheEight +
            EightDigitsValue(words[2], &outside);
  }
  if ((outside & 0x1010101010101010ull) != 0) {
    return false;
  }
  digits->whole = true;
  SetWorkValueWhole(static_cast<std::int64_t>(value));
  return true;
}

void FormatNumberDigits(char* destination) {
  const NumberDigits& digits = number_digits;
  if (!digits.whole) {
    FormatDecimal(destination);
    return;
  }
  // The first word with a digit that is not 0, and in it the first pair
  // that is not "00": from there on the digits are the rendering.
  int word = 0;
  while (word < 2 && digits.words[word] == 0) {
    ++word;
  }
  const std::uint64_t lead = digits.words[word];
  if (lead == 0) {
    destination[0] = '0';
    destination[1] = '\0';
    return;
  }
  const int skipped = (__builtin_ctzll(lead) / 16) * 2;  // characters of "00" pairs
  const int count = 8 - skipped;
  const std::uint64_t characters = (lead | kAsciiZeros) >> (8 * skipped);
  if (word == 2) {
    // The last word: exactly its characters, nothing behind the NUL.
    StoreCharacters(characters, count, destination);
    destination[count] = '\0';
    return;
  }
  // All eight bytes of the first word: the next word's store puts its own
  // characters over the ones behind this word's.
  StoreWord(destination, characters);
  char* cursor = destination + count;
  for (++word; word <= 2; ++word, cursor += 8) {
    StoreWord(cursor, digits.words[word] | kAsciiZeros);
  }
  *cursor = '\0';
}

}  // namespace vesk
