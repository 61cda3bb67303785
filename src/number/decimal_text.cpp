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
#include "number/digit_words.h"
#include "number/packed_decimal.h"
#include "number/wide_division.h"

namespace vesk {

namespace {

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

// The upper half of *fraction * factor, its lower half left in *fraction.
// On i386 one mull leaves them in edx and eax, where the next step wants the
// fraction; the compiler's own code of the 64-bit product adds a high word
// of zero and moves the halves about.
[[gnu::always_inline]] inline std::uint32_t MultiplyFraction(std::uint32_t* fraction,
                                                             std::uint32_t factor) {
#if defined(__i386__)
  std::uint32_t high = 0;
  asm("mull %[factor]" : "+a"(*fraction), "=d"(high) : [factor] "r"(factor) : "cc");
  return high;
#else
  const std::uint64_t product = std::uint64_t{*fraction} * factor;
  *fraction = static_cast<std::uint32_t>(product);
  return static_cast<std::uint32_t>(product >> 32);
#endif
}

[[gnu::always_inline]] inline std::uint32_t FirstPairOfFour(std::uint32_t value,
                                                            std::uint32_t* fraction) {
  *fraction = value;
  return MultiplyFraction(fraction, 42949673u);  // ceil(2^32 / 100)
}

[[gnu::always_inline]] inline std::uint32_t NextPair(std::uint32_t* fraction) {
  return MultiplyFraction(fraction, 100);
}

// The first pair of a value below 10^8 and the fraction that holds the
// other six digits: value * (ceil(2^51 / 10^6) + 1), shifted right by 19,
// has value / 10^6 in its high word and the rest in its low word, which
// with 4 added gives the next three pairs exactly for every value below
// 10^8 (a test renders all of them). One multiplication for the eight
// digits' split instead of a division by 10^4 and a second first pair.
[[gnu::always_inline]] inline std::uint32_t FirstPairOfEight(std::uint32_t value,
                                                             std::uint32_t* fraction) {
  constexpr std::uint32_t kScale = 2251799815u;
#if defined(__i386__)
  std::uint32_t low = kScale;
  std::uint32_t high = 0;
  asm("mull %[value]\n\t"
      "shrdl $19, %%edx, %%eax\n\t"
      "shrl $19, %%edx"
      : "+a"(low), "=d"(high)
      : [value] "r"(value)
      : "cc");
  *fraction = low + 4;
  return high;
#else
  const std::uint64_t scaled = (std::uint64_t{value} * kScale) >> 19;
  *fraction = static_cast<std::uint32_t>(scaled) + 4;
  return static_cast<std::uint32_t>(scaled >> 32);
#endif
}

// Both pairs of a value below 10^4, leading "00" included.
[[gnu::always_inline]] inline char* PutTwoPairs(std::uint32_t value, char* cursor) {
  std::uint32_t fraction = 0;
  cursor = PutPair(FirstPairOfFour(value, &fraction), cursor);
  return PutPair(NextPair(&fraction), cursor);
}

// A value below 10^4 from its first pair that is not "00".
[[gnu::always_inline]] inline char* PutLeadingFour(std::uint32_t value, char* cursor) {
  return value < 100 ? PutPair(value, cursor) : PutTwoPairs(value, cursor);
}

// All four pairs of a value below 10^8, leading "00" included.
[[gnu::always_inline]] inline char* PutAllEight(std::uint32_t value, char* cursor) {
  std::uint32_t fraction = 0;
  cursor = PutPair(FirstPairOfEight(value, &fraction), cursor);
  cursor = PutPair(NextPair(&fraction), cursor);
  cursor = PutPair(NextPair(&fraction), cursor);
  return PutPair(NextPair(&fraction), cursor);
}

// A value below 10^8 from its first pair that is not "00".
[[gnu::always_inline]] inline char* PutLeadingEight(std::uint32_t value, char* cursor) {
  if (value >= 1000000) {
    return PutAllEight(value, cursor);
  }
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value - high * 10000;
  if (high == 0) {
    return PutLeadingFour(low, cursor);
  }
  cursor = PutPair(high, cursor);
  return PutTwoPairs(low, cursor);
}

// A value of 1 to 2^32 - 1: below 10^8 one group, else its top pair and
// eight digits.
[[gnu::always_inline]] inline char* RenderOneWord(std::uint32_t value, char* cursor) {
  if (value < kTenToTheEight) {
    return PutLeadingEight(value, cursor);
  }
  const std::uint32_t top = value / kTenToTheEight;
  cursor = PutPair(top, cursor);
  return PutAllEight(value - top * kTenToTheEight, cursor);
}

// A value of the form from 2^32 on, its high word not zero.
[[gnu::always_inline]] inline char* RenderTwoWords(std::uint32_t value_high,
                                                   std::uint32_t value_low, char* cursor) {
  // value / 10^8 as its 32-bit halves, the high word first.
  std::uint32_t low = 0;
  const std::uint32_t quotient_high = value_high / kTenToTheEight;
  const std::uint32_t quotient_low =
      DivideDoubleWord(value_high % kTenToTheEight, value_low, kTenToTheEight, &low);
  if (quotient_high == 0 && quotient_low < kTenToTheEight) {
    cursor = PutLeadingEight(quotient_low, cursor);
  } else {
    // The quotient, below 10^10: its top pair, then eight digits.
    std::uint32_t middle = 0;
    const std::uint32_t top =
        DivideDoubleWord(quotient_high, quotient_low, kTenToTheEight, &middle);
    cursor = PutPair(top, cursor);
    cursor = PutAllEight(middle, cursor);
  }
  return PutAllEight(low, cursor);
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

// Values no size or position takes, kept out of the way of those that do.
[[gnu::noinline, gnu::cold]] char* RenderOutsideForm(std::int64_t value, char* destination) {
  if (value >= kPackedLimit) {
    return RenderAboveForm(value, destination);
  }
  return RenderNegative(PackDecimal(value), destination);
}

}  // namespace

void FormatDecimal(char* destination) {
#if !defined(__SIZEOF_INT128__)
  // Where words have 32 bits the halves are tested one at a time, so that
  // the values below 2^32 (most sizes and positions) never meet 64-bit
  // arithmetic. In the form: 1 to 10^18 - 1.
  constexpr auto kLimitHigh = static_cast<std::uint32_t>(kPackedLimit >> 32);
  constexpr auto kLimitLow = static_cast<std::uint32_t>(kPackedLimit);
  std::uint32_t value_high = WorkValue.high;
  std::uint32_t value_low = WorkValue.low;
  // Each half loaded once: left alone, the compiler loads them again for
  // the values outside the form.
  asm("" : "+r"(value_high), "+r"(value_low));
  char* end = destination;
  if (value_high == 0) {
    if (value_low != 0) {
      end = RenderOneWord(value_low, destination);
    } else {
      *end++ = '0';
    }
  } else if (value_high < kLimitHigh || (value_high == kLimitHigh && value_low < kLimitLow)) {
    end = RenderTwoWords(value_high, value_low, destination);
  } else {
    end = RenderOutsideForm(
        static_cast<std::int64_t>((std::uint64_t{value_high} << 32) | value_low), destination);
  }
  *end = '\0';
#else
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
#endif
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
    // Taken one by one into the top of a word, where a load of the eight
    // characters that end with them would have them, below them zeros: no
    // copy of a length known only now (a call to memcpy).
    std::uint64_t rest = 0;
    for (const char* character = significant; character < cursor; ++character) {
      rest = (rest >> 8) | (std::uint64_t{static_cast<unsigned char>(*character)} << 56);
    }
    value += scale * EightDigitsValue(rest, &outside);
  }
  if ((outside & kNibbleCarries) != 0) {
    return false;
  }
  // Text of up to 18 digits never reaches 10^18: the value is never
  // negative.
  SetWorkValueWhole(static_cast<std::int64_t>(value));
  return true;
}

}  // namespace vesk
