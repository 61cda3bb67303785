// Decimal text eight characters at a time: a word of text, its first
// character in the lowest byte (as LoadLittleEndian gives it), worked on as
// one number.
#ifndef VESK_NUMBER_DIGIT_WORDS_H
#define VESK_NUMBER_DIGIT_WORDS_H

#include <cstdint>

namespace vesk {

// The digits of the packed decimal form.
inline constexpr int kFormDigits = 18;
inline constexpr std::uint32_t kTenToTheEight = 100000000;
inline constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
// A carry out of a nibble of digits + 0x06 lands here: the digit was above 9.
inline constexpr std::uint64_t kNibbleCarries = 0x1010101010101010ull;

// The value of a word of eight digits (0 to 9 each), the first the most
// significant: each even byte takes the pair it and the next byte hold,
// each even 16-bit lane its four digits, the low half all eight.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint64_t digits) {
  digits = digits * 10 + (digits >> 8);
  digits = ((digits & 0x00FF00FF00FF00FFull) * (1 + (100ull << 16))) >> 16;
  return ((digits & 0x0000FFFF0000FFFFull) * (1 + (10000ull << 32))) >> 32;
}

// The value of eight characters, the first the most significant, each
// standing for the digit in its low four bits. A nibble above 9 is outside
// the form: adding 6 carries it into bit 4, which *outside collects (test
// it against kNibbleCarries).
[[gnu::always_inline]] inline std::uint64_t EightDigitsValue(std::uint64_t characters,
                                                             std::uint64_t* outside) {
  const std::uint64_t digits = characters & kLowNibbles;
  *outside |= digits + 0x0606060606060606ull;
  return EightDigits(digits);
}

// The bytes of a word that are zero, as their top bits: exact up to the
// first zero byte, which is all that is asked of it.
[[gnu::always_inline]] inline std::uint64_t ZeroBytes(std::uint64_t word) {
  return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

// The place (0 to 7) of the lowest byte that ZeroBytes marked, which must be
// nonzero. Only 64-bit processors use it: on 32-bit ones the count of 64
// bits would be libgcc's helper.
[[gnu::always_inline]] inline int FirstMarkedByte(std::uint64_t zeros) {
  return __builtin_ctzll(zeros) / 8;
}

}  // namespace vesk

#endif  // VESK_NUMBER_DIGIT_WORDS_H
