#include "number/decimal_text.h"

#include <cstdint>

#include "interface/work_state.h"
#include "number/packed_decimal.h"

namespace vesk {

namespace {

constexpr int kFormDigits = 18;

char* RenderDigitPair(std::uint8_t byte, char* cursor) {
  cursor[0] = static_cast<char>('0' + (byte >> 4));
  cursor[1] = static_cast<char>('0' + (byte & 0x0F));
  return cursor + 2;
}

// Visits the bytes from the sign byte down and drops leading zero bytes, so
// a value with an odd number of digits keeps one leading "0".
char* RenderPacked(const PackedDecimal& packed, char* cursor) {
  int k = kPackedSignByte;
  while (k >= 0 && packed.bytes[k] == 0) {
    --k;
  }
  if (k < 0) {
    *cursor++ = '0';
    return cursor;
  }
  for (; k >= 0; --k) {
    cursor = RenderDigitPair(packed.bytes[k], cursor);
  }
  return cursor;
}

// No real size or position reaches 10^18, but one that did would otherwise
// come out as the packed form's invalid pattern. Its 19 digits are written
// in the same pairwise style instead: "0", the top digit, then 18 digits.
char* RenderAboveForm(std::int64_t value, char* cursor) {
  const auto top = static_cast<std::uint8_t>(value / kPackedLimit);
  cursor = RenderDigitPair(top, cursor);
  const PackedDecimal packed = PackDecimal(value % kPackedLimit);
  for (int k = kPackedDigitBytes - 1; k >= 0; --k) {
    cursor = RenderDigitPair(packed.bytes[k], cursor);
  }
  return cursor;
}

}  // namespace

void FormatDecimal(char* destination) {
  const std::int64_t value = WorkValueWhole();
  char* end = value >= kPackedLimit ? RenderAboveForm(value, destination)
                                    : RenderPacked(PackDecimal(value), destination);
  *end = '\0';
}

bool ParseDecimal(const char* source) {
  const char* end = source;
  while (*end != '\0') {
    ++end;
  }
  // Characters in front of the last 18 may only be zero digits.
  const char* significant = end - source > kFormDigits ? end - kFormDigits : source;
  for (const char* cursor = source; cursor < significant; ++cursor) {
    if ((*cursor & 0x0F) != 0) {
      return false;
    }
  }
  PackedDecimal packed = {};
  int position = 0;  // digit position counted from the right end
  for (const char* cursor = end; cursor > significant; ++position) {
    const auto digit = static_cast<std::uint8_t>(*--cursor & 0x0F);
    if (digit > 9) {
      return false;
    }
    packed.bytes[position / 2] |= static_cast<std::uint8_t>(position % 2 == 0 ? digit : digit << 4);
  }
  SetWorkValueWhole(UnpackDecimal(packed));
  return true;
}

}  // namespace vesk
