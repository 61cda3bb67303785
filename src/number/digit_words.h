// Decimal text a processor word at a time: eight characters where words
// have 64 bits, four where they have 32 (i386, 32-bit Arm, where 64-bit
// arithmetic takes pairs of instructions). The same code serves both.
#ifndef VESK_NUMBER_DIGIT_WORDS_H
#define VESK_NUMBER_DIGIT_WORDS_H

#include <bit>
#include <cstdint>
#include <type_traits>

namespace vesk {

// The digits of the number form: 18, as the packed decimal form holds.
inline constexpr int kFormDigits = 18;
inline constexpr std::uint32_t kTenToTheFour = 10000;
inline constexpr std::uint32_t kTenToTheEight = 100000000;

// The one test of whether words have 64 bits, for the preprocessor too:
// where they do, the compiler also multiplies 64 by 64 bits into 128.
#if __SIZEOF_POINTER__ >= 8
#define VESK_WORDS_HAVE_64_BITS 1
#else
#define VESK_WORDS_HAVE_64_BITS 0
#endif
inline constexpr bool kWordsHave64Bits = VESK_WORDS_HAVE_64_BITS;

using TextWord = std::conditional_t<kWordsHave64Bits, std::uint64_t, std::uint32_t>;
inline constexpr int kTextWordBytes = sizeof(TextWord);

// A byte, or a 16-bit lane, repeated through a word: Repeated(0x30) is
// "0000" or "00000000" as a word.
constexpr TextWord Repeated(std::uint8_t byte) {
  return static_cast<TextWord>(~TextWord{0} / 0xFF * byte);
}
constexpr TextWord RepeatedLane(std::uint16_t lane) {
  return static_cast<TextWord>(~TextWord{0} / 0xFFFF * lane);
}

// The word of characters at bytes, the first in the lowest byte, on any
// processor. The copy is the compiler's own: one load, and no call into a
// C runtime.
inline TextWord LoadTextWord(const char* bytes) {
  TextWord word = 0;
  __builtin_memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (kWordsHave64Bits) {
      word = __builtin_bswap64(word);
    } else {
      word = __builtin_bswap32(word);
    }
  }
  return word;
}

// The value of a word of digits (each byte 0 to 9), its first byte the most
// significant: each even byte takes the pair it and the next byte hold, each
// even 16-bit lane its four digits, and where words have 64 bits the low half
// all eight. The idea is fast_float's parse_eight_digits_unrolled.
inline std::uint32_t DigitsValue(TextWord digits) {
  digits = digits * 10 + (digits >> 8);
  digits = ((digits & RepeatedLane(0x00FF)) * (1 + (100u << 16))) >> 16;
  if constexpr (kWordsHave64Bits) {
    digits = ((digits & 0x0000FFFF0000FFFFull) * (1 + (std::uint64_t{kTenToTheFour} << 32))) >> 32;
  }
  return static_cast<std::uint32_t>(digits);
}

// The bytes of a word of characters less "0" (by XOR) that are not digits,
// as their top bits: adding 0x76 sets it from 10 to 0x89, the byte's own top
// bit from 0x80 on. A carry out of a byte can mark the bytes above it, never
// one below, so the lowest mark is always true.
inline TextWord NonDigits(TextWord digits) {
  return ((digits + Repeated(0x76)) | digits) & Repeated(0x80);
}

// The place of the lowest byte marked by NonDigits, which must mark one.
inline int FirstMarkedByte(TextWord marks) {
  return std::countr_zero(marks) / 8;
}

}  // namespace vesk

#endif  // VESK_NUMBER_DIGIT_WORDS_H
