// The seek's text, read a word at a time from the buffer's fixed 21 bytes
// and echoed by writing nothing or one "0".
#include "number/seek_text.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "interface/work_state.h"
#include "number/digit_words.h"
#include "number/packed_decimal.h"

namespace vesk {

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

}  // namespace vesk
