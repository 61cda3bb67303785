// The seek's text, read a word at a time from the buffer's fixed 21 bytes
// and echoed by writing nothing or one "0".
#include "number/seek_text.h"

#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "interface/work_state.h"
#include "number/digit_words.h"
#include "number/packed_decimal.h"

namespace vesk {

namespace {

// Plain copies between the buffer and registers, byte order untouched.
template <typename Word>
[[gnu::always_inline]] inline Word LoadRaw(const char* bytes) {
  Word word = 0;
  __builtin_memcpy(&word, bytes, sizeof word);
  return word;
}

template <typename Word>
[[gnu::always_inline]] inline void StoreRaw(char* bytes, Word word) {
  __builtin_memcpy(bytes, &word, sizeof word);
}

}  // namespace

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ >= 8

// Eight characters a word.
namespace {

constexpr std::uint64_t kAsciiZeros = 0x3030303030303030ull;
constexpr std::uint64_t kTopBits = 0x8080808080808080ull;

// Where each byte of a word of characters less "0" (by XOR) is a digit,
// nothing is added to *others; any byte above 9, the mark of any other
// character, sets its top bit there (adding 0x76 sets it from 10 to 0x89,
// the byte's own top bit from 0x80 on).
[[gnu::always_inline]] inline void NoteOthers(std::uint64_t digits, std::uint64_t* others) {
  *others |= (digits + 0x7676767676767676ull) | digits;
}

// Text of an odd count (1 to 17) of digits, its NUL included, one place on,
// and "0" in front: the rendering of its value. Every load comes before the
// first store, and no byte behind the new NUL is written.
[[gnu::always_inline]] inline void PutZeroInFront(char* buffer, int length) {
  const int moved = length + 1;  // the text and its NUL: 2 to 18 bytes
  if (moved == 2) {
    StoreRaw(buffer + 1, LoadRaw<std::uint16_t>(buffer));
  } else if (moved <= 8) {
    // Two four-byte pieces, overlapping where fewer than eight bytes move.
    const auto head = LoadRaw<std::uint32_t>(buffer);
    const auto tail = LoadRaw<std::uint32_t>(buffer + moved - 4);
    StoreRaw(buffer + 1, head);
    StoreRaw(buffer + moved - 3, tail);
  } else if (moved <= 16) {
    const auto head = LoadRaw<std::uint64_t>(buffer);
    const auto tail = LoadRaw<std::uint64_t>(buffer + moved - 8);
    StoreRaw(buffer + 1, head);
    StoreRaw(buffer + moved - 7, tail);
  } else {
    // Seventeen digits: sixteen bytes and two.
    const auto tail = LoadRaw<std::uint16_t>(buffer + 16);
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + 1),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer)));
#else
    const auto head = LoadRaw<std::uint64_t>(buffer);
    const auto middle = LoadRaw<std::uint64_t>(buffer + 8);
    StoreRaw(buffer + 1, head);
    StoreRaw(buffer + 9, middle);
#endif
    StoreRaw(buffer + 17, tail);
  }
  buffer[0] = '0';
}

// The length of the text, from the buffer's first 21 bytes; 0 for text of
// 21 characters or more, which has no NUL there.
#if defined(__SSE2__)
// Sixteen bytes compared at once, then bytes 5 to 20.
[[gnu::always_inline]] inline int TextLength(const char* buffer, std::uint64_t /*first*/) {
  const __m128i zero = _mm_setzero_si128();
  const auto front = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer)), zero)));
  if (front != 0) {
    return __builtin_ctz(front);
  }
  const auto back = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + 5)), zero)));
  return back != 0 ? 5 + __builtin_ctz(back) : 0;
}
#else
// Three words: bytes 0-7, 8-15 and 13-20.
[[gnu::always_inline]] inline int TextLength(const char* buffer, std::uint64_t first) {
  if (const std::uint64_t zeros = ZeroBytes(first); zeros != 0) {
    return FirstMarkedByte(zeros);
  }
  if (const std::uint64_t zeros = ZeroBytes(LoadLittleEndian(buffer + 8)); zeros != 0) {
    return 8 + FirstMarkedByte(zeros);
  }
  if (const std::uint64_t zeros = ZeroBytes(LoadLittleEndian(buffer + 13)); zeros != 0) {
    return 13 + FirstMarkedByte(zeros);
  }
  return 0;
}
#endif

}  // namespace

bool ReadPlainTextAndEcho(char* buffer) {
  const std::uint64_t first = LoadLittleEndian(buffer);
  const int length = TextLength(buffer, first);
  // Nothing, more than 18 characters, or a leading zero in front of more.
  if (static_cast<unsigned>(length - 1) >= unsigned{kFormDigits} ||
      ((first & 0xFF) == '0' && length > 1)) {
    return false;
  }
  // The one or two characters in front of the last sixteen, by
  // themselves: a third word of digits would take more registers than a
  // call may clobber.
  std::uint64_t others = 0;
  std::uint64_t top = 0;
  std::uint64_t head = first;
  int rest = length;
  if (length > 16) {
    const int count = length - 16;
    const std::uint64_t pair = ((first ^ kAsciiZeros) << (8 * (8 - count))) >> 48;
    NoteOthers(pair, &others);
    top = (pair & 0xFF) * 10 + (pair >> 8);
    head = LoadLittleEndian(buffer + count);
    rest = 16;
  }
  // The rest: its first characters (one to eight) at the top of a word,
  // behind zero digits, and the last eight in a word of their own.
  std::uint64_t value = 0;
  if (rest <= 8) {
    const std::uint64_t leading = (head ^ kAsciiZeros) << (8 * (8 - rest));
    NoteOthers(leading, &others);
    value = EightDigits(leading);
  } else {
    const std::uint64_t leading = (head ^ kAsciiZeros) << (8 * (16 - rest));
    const std::uint64_t last = LoadLittleEndian(buffer + length - 8) ^ kAsciiZeros;
    NoteOthers(leading, &others);
    NoteOthers(last, &others);
    value = EightDigits(leading) * kTenToTheEight + EightDigits(last);
  }
  value += top * (std::uint64_t{kTenToTheEight} * kTenToTheEight);
  if ((others & kTopBits) != 0) {
    return false;
  }
  // Up to 18 digits never reach 10^18: the value is never negative.
  SetWorkValueWhole(static_cast<std::int64_t>(value));
  // "0" is its own rendering; other text of an odd count gets a "0".
  if ((length & 1) != 0 && (first & 0xFF) != '0') {
    PutZeroInFront(buffer, length);
  }
  return true;
}

#else

// Four characters a word where the processor's words have 32 bits (i386,
// 32-bit Arm): its 64-bit arithmetic would take pairs of instructions and
// multiplications by the dozen.
namespace {

constexpr std::uint32_t kAsciiZeros32 = 0x30303030u;

[[gnu::always_inline]] inline std::uint32_t LoadLittleEndian32(const char* bytes) {
  auto word = LoadRaw<std::uint32_t>(bytes);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);
#endif
  return word;
}

// The bytes of a word of characters less "0" that are not digits, as their
// top bits (adding 0x76 sets it from 10 to 0x89, the byte's own top bit
// from 0x80 on). A carry out of a byte can mark the bytes above it, never
// one below, so the lowest mark is always true.
[[gnu::always_inline]] inline std::uint32_t NonDigits32(std::uint32_t digits) {
  return ((digits + 0x76767676u) | digits) & 0x80808080u;
}

// The value of four digits, the first the most significant.
[[gnu::always_inline]] inline std::uint32_t FourDigits(std::uint32_t digits) {
  digits = digits * 10 + (digits >> 8);
  return ((digits & 0x00FF00FFu) * (1 + (100u << 16))) >> 16;
}

// The value of the four digits at bytes.
[[gnu::always_inline]] inline std::uint32_t FourAt(const char* bytes) {
  return FourDigits(LoadLittleEndian32(bytes) ^ kAsciiZeros32);
}

// The length of text of digits alone, 1 to 18 of them; 0 for any other text.
// The first character that is not a digit ends the text and must be its
// NUL, so that finding it also proves every character in front a digit.
// Words at bytes 0, 4, 8, 12 and 16, all within the buffer's 21.
[[gnu::always_inline]] inline int DigitsLength32(const char* buffer, std::uint32_t first) {
  std::uint32_t stop = NonDigits32(first ^ kAsciiZeros32);
  int at = 0;
#pragma GCC unroll 4
  for (int word = 1; word <= 4 && stop == 0; ++word) {
    at += 4;
    stop = NonDigits32(LoadLittleEndian32(buffer + at) ^ kAsciiZeros32);
  }
  if (stop == 0) {
    return 0;
  }
  const int length = at + __builtin_ctz(stop) / 8;
  if (length > kFormDigits || buffer[length] != '\0') {
    return 0;
  }
  return length;
}

// As PutZeroInFront, four bytes at a time, for text of kMoved - 1 digits:
// words from the start, then the last four bytes, each read before the
// store in front of it overwrites its first byte, so that two registers
// carry it all.
template <int kMoved>
[[gnu::always_inline]] inline void PutZeroInFront32(char* buffer) {
  static_assert(kMoved % 2 == 0 && kMoved >= 2 && kMoved <= kFormDigits);
  if constexpr (kMoved == 2) {
    StoreRaw(buffer + 1, LoadRaw<std::uint16_t>(buffer));
  } else {
    constexpr int kWords = (kMoved - 1) / 4;  // whole words in front of the last four bytes
    auto word = LoadRaw<std::uint32_t>(buffer);
#pragma GCC unroll 4
    for (int at = 0; at + 4 < 4 * kWords; at += 4) {
      const auto next = LoadRaw<std::uint32_t>(buffer + at + 4);
      StoreRaw(buffer + at + 1, word);
      word = next;
    }
    if constexpr (kWords > 0) {
      const auto tail = LoadRaw<std::uint32_t>(buffer + kMoved - 4);
      StoreRaw(buffer + 4 * kWords - 3, word);
      word = tail;
    }
    StoreRaw(buffer + kMoved - 3, word);
  }
  buffer[0] = '0';
}

// The value of text of kLength digits: its first characters (one to four)
// at the top of a word behind zero digits, then words of four, eight digits
// (below 10^8) at a time in 32 bits. Every place is known here, so nothing
// is kept of the length, and the echo of an odd count is straight code.
template <int kLength>
[[gnu::always_inline]] inline void ReadDigitsOfLength(char* buffer, std::uint32_t first) {
  constexpr int kLeading = (kLength - 1) % 4 + 1;
  std::uint32_t top = 0;
  if constexpr (kLeading == 1) {
    top = (first & 0xFF) ^ '0';
  } else {
    top = FourDigits((first ^ kAsciiZeros32) << (8 * (4 - kLeading)));
  }
  const char* const end = buffer + kLength;
  std::uint64_t value = 0;
  if constexpr (kLength <= 4) {
    value = top;
  } else if constexpr (kLength <= 8) {
    value = top * 10000 + FourAt(end - 4);
  } else if constexpr (kLength <= 12) {
    const std::uint32_t low = FourAt(end - 8) * 10000 + FourAt(end - 4);
    value = std::uint64_t{top} * kTenToTheEight + low;
  } else if constexpr (kLength <= 16) {
    const std::uint32_t high = top * 10000 + FourAt(end - 12);
    const std::uint32_t low = FourAt(end - 8) * 10000 + FourAt(end - 4);
    value = std::uint64_t{high} * kTenToTheEight + low;
  } else {
    const std::uint32_t high = FourAt(end - 16) * 10000 + FourAt(end - 12);
    const std::uint32_t low = FourAt(end - 8) * 10000 + FourAt(end - 4);
    // top is one or two digits: times 10^16 it is one 32 by 32 bit product
    // with the low word of 10^16 and one 32-bit one with its high word.
    constexpr std::uint64_t kTenToTheSixteen = 10000000000000000ull;
    constexpr auto kSixteenLow = static_cast<std::uint32_t>(kTenToTheSixteen);
    constexpr auto kSixteenHigh = static_cast<std::uint32_t>(kTenToTheSixteen >> 32);
    value = std::uint64_t{top} * kSixteenLow + (std::uint64_t{top * kSixteenHigh} << 32) +
            std::uint64_t{high} * kTenToTheEight + low;
  }
  SetWorkValueWhole(static_cast<std::int64_t>(value));
  // "0" is its own rendering; other text of an odd count gets a "0".
  if constexpr (kLength % 2 == 1) {
    if (kLength > 1 || (first & 0xFF) != '0') {
      PutZeroInFront32<kLength + 1>(buffer);
    }
  }
}

// The reading made for the length (lengths 1 to 18 as the sequence 0 to
// 17): a chain of comparisons with one value, which the compiler makes one
// jump through a table.
template <int... kLengthsLessOne>
[[gnu::always_inline]] inline void ReadDigitsOfEachLength(
    char* buffer, std::uint32_t first, int length,
    std::integer_sequence<int, kLengthsLessOne...> /*lengths*/) {
  static_cast<void>(((length == kLengthsLessOne + 1 &&
                      (ReadDigitsOfLength<kLengthsLessOne + 1>(buffer, first), true)) ||
                     ...));
}

}  // namespace

bool ReadPlainTextAndEcho(char* buffer) {
  const std::uint32_t first = LoadLittleEndian32(buffer);
  const int length = DigitsLength32(buffer, first);
  // Anything but digits, more than 18, or a leading zero in front of more.
  if (length == 0 || ((first & 0xFF) == '0' && length > 1)) {
    return false;
  }
  ReadDigitsOfEachLength(buffer, first, length, std::make_integer_sequence<int, kFormDigits>{});
  return true;
}

#endif

}  // namespace vesk
