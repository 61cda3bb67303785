// Rendering WorkValue as decimal text and reading decimal text into it.
//
// Both follow the packed decimal form's structure, a pair of digits a byte
// (its ten bytes themselves are never made). The rendering writes each pair
// from a table of the hundred pairs, taking the pairs off the value by
// fixed-point multiplication where words have 64 bits and by divisions by
// constants (which the compiler makes multiplications) where they have 32;
// its one division of a 64-bit value is DivideByTenToTheEight's. The
// reading takes plain digits, as hosts write them, a word at a time
// (ParsePlainDigits), and any other text a character at a time.
#include "number/decimal_text.h"

#include <cstdint>

#include "diagnostics/coverage.h"
#include "interface/work_state.h"
#include "number/digit_words.h"
#include "number/plain_digits.h"
#include "number/wide_division.h"
#include "vesk.h"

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

// One past the largest value of the form, VESK_LARGEST_NUMBER.
constexpr std::uint64_t kFormLimit = VESK_LARGEST_NUMBER + 1;

char* PutPair(std::uint32_t pair, char* cursor) {
  __builtin_memcpy(cursor, kPairCharacters.pair[pair], 2);
  return cursor + 2;
}

#if VESK_WORDS_HAVE_64_BITS

// Fixed point with 64 fractional bits: value * ceil(2^64 / 10^(2k)) holds the
// top pair of a value of k + 1 pairs in its upper half and the rest as a
// fraction in its lower half, and each product of the fraction with 100
// moves the next pair in front of the point; exact for every value below
// 1.8 * 10^19 / 10^(2k) (the error stays below the fraction's resolution
// through all k products), which covers every value that reaches it. One
// product a pair, where a division would take two.

// The processor's 64 by 64 bit product, a GNU extension.
__extension__ typedef unsigned __int128 WideProduct;

// ceil(2^64 / 10^(2k)) for k = 1 to 4.
constexpr std::uint64_t kScaleOfPairs[] = {0, 184467440737095517ull, 1844674407370956ull,
                                           18446744073710ull, 184467440738ull};

// The pairs (2 to 5) of a value below 100^pairs, the first one whatever it
// is ("00" included).
char* PutPairs(std::uint64_t value, int pairs, char* cursor) {
  WideProduct product = static_cast<WideProduct>(value) * kScaleOfPairs[pairs - 1];
  cursor = PutPair(static_cast<std::uint32_t>(product >> 64), cursor);
  // Straight code where the count is known, which GCC 12 at -O2 leaves a
  // loop.
#pragma GCC unroll 4
  for (int k = 1; k < pairs; ++k) {
    product = static_cast<WideProduct>(static_cast<std::uint64_t>(product)) * 100;
    cursor = PutPair(static_cast<std::uint32_t>(product >> 64), cursor);
  }
  return cursor;
}

// A value below 10^10: its pairs from the first that is not "00".
char* PutLeadingPairs(std::uint64_t value, char* cursor) {
  VESK_BOUNDARY(value == 99);
  VESK_BOUNDARY(value == 100);
  VESK_BOUNDARY(value == 9999);
  VESK_BOUNDARY(value == 10000);
  VESK_BOUNDARY(value == 999999);
  VESK_BOUNDARY(value == 1000000);
  VESK_BOUNDARY(value == kTenToTheEight - 1);
  VESK_BOUNDARY(value == kTenToTheEight);
  if (value < 100) {
    return PutPair(static_cast<std::uint32_t>(value), cursor);
  }
  if (value < 10000) {
    return PutPairs(value, 2, cursor);
  }
  if (value < 1000000) {
    return PutPairs(value, 3, cursor);
  }
  if (value < kTenToTheEight) {
    return PutPairs(value, 4, cursor);
  }
  return PutPairs(value, 5, cursor);
}

// A value of the form, 1 to 10^18 - 1. From 10^10 on, the pairs above the
// last four are two to five.
char* RenderInForm(std::uint64_t value, char* cursor) {
  VESK_BOUNDARY(value == 9999999999ull);
  VESK_BOUNDARY(value == 10000000000ull);
  if (value < 10000000000ull) {
    return PutLeadingPairs(value, cursor);
  }
  std::uint32_t low = 0;
  const std::uint64_t high = DivideByTenToTheEight(value, &low);
  VESK_BOUNDARY(high == 9999);
  VESK_BOUNDARY(high == 10000);
  VESK_BOUNDARY(high == 999999);
  VESK_BOUNDARY(high == 1000000);
  VESK_BOUNDARY(high == kTenToTheEight - 1);
  VESK_BOUNDARY(high == kTenToTheEight);
  if (high >= 1000000) {
    cursor = high >= kTenToTheEight ? PutPairs(high, 5, cursor) : PutPairs(high, 4, cursor);
  } else {
    cursor = high >= 10000 ? PutPairs(high, 3, cursor) : PutPairs(high, 2, cursor);
  }
  return PutPairs(low, 4, cursor);
}

// All 18 digits of a value below 10^18, leading zeros included.
char* PutEighteenDigits(std::uint64_t value, char* cursor) {
  std::uint32_t low = 0;
  const std::uint64_t high = DivideByTenToTheEight(value, &low);
  return PutPairs(low, 4, PutPairs(high, 5, cursor));
}

#else

// Where words have 32 bits each pair is taken off by a division by a
// constant, which the compiler makes one 32-bit multiplication: its code
// of the 64-bit products a fixed point needs would cost more.

// Both pairs of a value below 10^4, leading "00" included.
char* PutTwoPairs(std::uint32_t value, char* cursor) {
  const std::uint32_t high = value / 100;
  cursor = PutPair(high, cursor);
  return PutPair(value - high * 100, cursor);
}

// A value below 10^4 from its first pair that is not "00".
char* PutLeadingFour(std::uint32_t value, char* cursor) {
  VESK_BOUNDARY(value == 99);
  VESK_BOUNDARY(value == 100);
  return value < 100 ? PutPair(value, cursor) : PutTwoPairs(value, cursor);
}

// All four pairs of a value below 10^8, leading "00" included.
char* PutAllEight(std::uint32_t value, char* cursor) {
  const std::uint32_t high = value / kTenToTheFour;
  cursor = PutTwoPairs(high, cursor);
  return PutTwoPairs(value - high * kTenToTheFour, cursor);
}

// A value below 10^8 from its first pair that is not "00".
char* PutLeadingEight(std::uint32_t value, char* cursor) {
  const std::uint32_t high = value / kTenToTheFour;
  const std::uint32_t low = value - high * kTenToTheFour;
  VESK_BOUNDARY(value == kTenToTheFour - 1);
  VESK_BOUNDARY(value == kTenToTheFour);
  if (high == 0) {
    return PutLeadingFour(low, cursor);
  }
  cursor = PutLeadingFour(high, cursor);
  return PutTwoPairs(low, cursor);
}

// A value of 1 to 2^32 - 1: below 10^8 one group, else its top pair and
// eight digits.
char* RenderOneWord(std::uint32_t value, char* cursor) {
  VESK_BOUNDARY(value == kTenToTheEight - 1);
  VESK_BOUNDARY(value == kTenToTheEight);
  if (value < kTenToTheEight) {
    return PutLeadingEight(value, cursor);
  }
  const std::uint32_t top = value / kTenToTheEight;
  cursor = PutPair(top, cursor);
  return PutAllEight(value - top * kTenToTheEight, cursor);
}

// All ten digits of a value below 10^10, leading zeros included: its top
// pair, then eight digits. 10^8 is 2^8 * 390625, and dividing by the two in
// turn is dividing by their product: the value's bits from the eighth on
// fit 32 bits.
char* PutTenDigits(std::uint64_t value, char* cursor) {
  const std::uint32_t top = static_cast<std::uint32_t>(value >> 8) / 390625;
  cursor = PutPair(top, cursor);
  return PutAllEight(static_cast<std::uint32_t>(value) - top * kTenToTheEight, cursor);
}

// A value of the form from 2^32 on, its high word not zero.
char* RenderTwoWords(std::uint32_t value_high, std::uint32_t value_low, char* cursor) {
  std::uint32_t low = 0;
  const std::uint64_t quotient =
      DivideByTenToTheEight((std::uint64_t{value_high} << 32) | value_low, &low);
  VESK_BOUNDARY(quotient == kTenToTheEight - 1);
  VESK_BOUNDARY(quotient == kTenToTheEight);
  if (quotient < kTenToTheEight) {
    cursor = PutLeadingEight(static_cast<std::uint32_t>(quotient), cursor);
  } else {
    cursor = PutTenDigits(quotient, cursor);
  }
  return PutAllEight(low, cursor);
}

// All 18 digits of a value below 10^18, leading zeros included.
char* PutEighteenDigits(std::uint64_t value, char* cursor) {
  std::uint32_t low = 0;
  const std::uint64_t high = DivideByTenToTheEight(value, &low);
  return PutAllEight(low, PutTenDigits(high, cursor));
}

#endif

// No real size or position reaches 10^18; one that did (a position on a
// device that keeps every position, moved on past it) is written in the
// same pairwise style, as the unsigned value it is: its top pair (at most
// 18, counted off rather than divided out, as a 64-bit division would call
// the compiler's helper on 32-bit processors), then 18 digits.
[[gnu::noinline]] char* RenderOutsideForm(std::uint64_t value, char* cursor) {
  std::uint32_t top = 0;
  VESK_BOUNDARY(value == kFormLimit);
  VESK_BOUNDARY(value == UINT64_MAX);
  for (; value >= kFormLimit; value -= kFormLimit) {
    ++top;
  }
  return PutEighteenDigits(value, PutPair(top, cursor));
}

}  // namespace

bool ParseOtherText(const char* source) {
  const char* end = source;
  while (*end != '\0') {
    ++end;
  }
  // Characters in front of the last 18 may only be zero digits.
  VESK_BOUNDARY(end - source == kFormDigits);
  VESK_BOUNDARY(end - source == kFormDigits + 1);
  const char* significant = end - source > kFormDigits ? end - kFormDigits : source;
  for (const char* cursor = source; cursor < significant; ++cursor) {
    if ((*cursor & 0x0F) != 0) {
      return false;
    }
  }
  std::uint64_t value = 0;
  for (const char* cursor = significant; cursor < end; ++cursor) {
    const int digit = *cursor & 0x0F;
    VESK_BOUNDARY(digit == 9);
    VESK_BOUNDARY(digit == 10);
    if (digit > 9) {
      return false;
    }
    value = value * 10 + static_cast<std::uint64_t>(digit);
  }
  // Up to 18 digits never reach 10^18: the value is never negative.
  SetWorkValueWhole(static_cast<std::int64_t>(value));
  return true;
}

void FormatDecimal(char* destination) {
#if !VESK_WORDS_HAVE_64_BITS
  // Where words have 32 bits the halves are tested one at a time, so that
  // the values below 2^32 (most sizes and positions) never meet 64-bit
  // arithmetic. In the form: 1 to 10^18 - 1.
  constexpr auto kLimitHigh = static_cast<std::uint32_t>(kFormLimit >> 32);
  constexpr auto kLimitLow = static_cast<std::uint32_t>(kFormLimit);
  std::uint32_t value_high = WorkValue.high;
  std::uint32_t value_low = WorkValue.low;
  char* end = destination;
  VESK_BOUNDARY(((std::uint64_t{value_high} << 32) | value_low) == kFormLimit - 1);
  VESK_BOUNDARY(((std::uint64_t{value_high} << 32) | value_low) == kFormLimit);
  VESK_BOUNDARY(value_high == kLimitHigh - 1);
  VESK_BOUNDARY(value_high == kLimitHigh + 1);
  if (value_high == 0) {
    if (value_low != 0) {
      end = RenderOneWord(value_low, destination);
    } else {
      *end++ = '0';
    }
  } else if (value_high < kLimitHigh || (value_high == kLimitHigh && value_low < kLimitLow)) {
    end = RenderTwoWords(value_high, value_low, destination);
  } else {
    end = RenderOutsideForm((std::uint64_t{value_high} << 32) | value_low, destination);
  }
  *end = '\0';
#else
  const auto value = static_cast<std::uint64_t>(WorkValueWhole());
  char* end = destination;
  // 1 to 10^18 - 1 in one comparison: 0 wraps round above.
  VESK_BOUNDARY(value == 1);
  VESK_BOUNDARY(value == kFormLimit - 1);
  VESK_BOUNDARY(value == kFormLimit);
  if (value - 1 < kFormLimit - 1) {
    end = RenderInForm(value, destination);
  } else if (value == 0) {
    *end++ = '0';
  } else {
    end = RenderOutsideForm(value, destination);
  }
  *end = '\0';
#endif
}

// Plain digits, as hosts write them, first: a word at a time.
bool ParseDecimal(const char* buffer) {
  return ParsePlainDigits(buffer) != 0 || ParseOtherText(buffer);
}

}  // namespace vesk
