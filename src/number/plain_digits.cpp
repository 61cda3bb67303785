// Plain digits, read a word at a time: nearly every seek's text. The end of
// the text is looked for first, a word at a time (bytes 0 to 20 where words
// have 64 bits, 0 to 19 where they have 32), which also shows every
// character in front of it a digit; then the digits' words are read again
// for the value.
#include "number/plain_digits.h"

#include <cstdint>

#include "diagnostics/coverage.h"
#include "interface/work_state.h"
#include "number/digit_words.h"
#include "vesk.h"

namespace vesk {

namespace {

constexpr TextWord kZeros = Repeated('0');
constexpr int kBufferBytes = VESK_NUMBER_BUFFER_SIZE;
// The value of a word's worth of digits in front of others.
constexpr std::uint32_t kWordScale = kWordsHave64Bits ? kTenToTheEight : kTenToTheFour;

// The words the end of the text is looked for in: from the start on, the
// last one moved back to end with the buffer's last byte, up to the one
// that holds byte 18, the last place where the NUL of 18 digits stands.
constexpr int kSearchedWords = (kFormDigits + kTextWordBytes) / kTextWordBytes;

constexpr int SearchedWordPlace(int word) {
  return word * kTextWordBytes < kBufferBytes - kTextWordBytes ? word * kTextWordBytes
                                                               : kBufferBytes - kTextWordBytes;
}

static_assert(SearchedWordPlace(kSearchedWords - 1) + kTextWordBytes > kFormDigits &&
                  SearchedWordPlace(kSearchedWords - 1) <= kFormDigits,
              "the last word searched holds byte 18");

// The sizeof(Piece) bytes at bytes written one place on, byte order
// untouched.
template <typename Piece>
void MovePieceOnePlace(char* bytes) {
  Piece piece = 0;
  __builtin_memcpy(&piece, bytes, sizeof piece);
  __builtin_memcpy(bytes + 1, &piece, sizeof piece);
}

}  // namespace

int ParsePlainDigits(const char* buffer) {
  // The first character that is not a digit ends the text and must be its
  // NUL, so finding it also shows every character in front of it a digit.
  int digits = -1;
  // Straight code, a few operations a word, which GCC 12 at -O2 leaves a
  // loop.
#pragma GCC unroll 8
  for (int word = 0; word < kSearchedWords; ++word) {
    const int place = SearchedWordPlace(word);
    const TextWord marks = NonDigits(LoadTextWord(buffer + place) ^ kZeros);
    if (marks != 0) {
      digits = place + FirstMarkedByte(marks);
      break;
    }
  }
  const TextWord first = LoadTextWord(buffer) ^ kZeros;
  VESK_BOUNDARY(digits == 1);
  VESK_BOUNDARY(digits == kFormDigits);
  VESK_BOUNDARY(digits == kFormDigits + 1);
  // Nothing, a character other than the NUL, more than 18 digits (no end
  // found, or one behind the 18th), or a leading zero in front of more.
  if (digits <= 0 || digits > kFormDigits || buffer[digits] != '\0' ||
      ((first & 0xFF) == 0 && digits > 1)) {
    return 0;
  }
  // The first one to a word's worth of digits at the top of a word, behind
  // zero digits, then whole words.
  const auto leading = static_cast<int>(static_cast<unsigned>(digits - 1) % kTextWordBytes + 1);
  std::uint64_t value = DigitsValue(first << (8 * (kTextWordBytes - leading)));
  for (int place = leading; place < digits; place += kTextWordBytes) {
    value = value * kWordScale + DigitsValue(LoadTextWord(buffer + place) ^ kZeros);
  }
  // Up to 18 digits never reach 10^18: the value is never negative.
  SetWorkValueWhole(static_cast<std::int64_t>(value));
  return digits;
}

void PutZeroInFront(char* buffer, int digits) {
  // The text and its NUL, an even count of bytes, move from their end on:
  // whole words while they last, then pieces of four and two bytes, each
  // read before any store reaches it.
  int rest = digits + 1;
  for (; rest >= kTextWordBytes; rest -= kTextWordBytes) {
    MovePieceOnePlace<TextWord>(buffer + rest - kTextWordBytes);
  }
  if constexpr (kWordsHave64Bits) {
    VESK_BOUNDARY(rest == 4);
    if (rest >= 4) {
      rest -= 4;
      MovePieceOnePlace<std::uint32_t>(buffer + rest);
    }
  }
  if (rest == 2) {
    MovePieceOnePlace<std::uint16_t>(buffer);
  }
  buffer[0] = '0';
}

}  // namespace vesk
