// Windows-1252 to UTF-8 for the terminal message box.
#include "platform/posix/text_encoding.h"

#include "diagnostics/coverage.h"

namespace vesk::platform::posix {

namespace {

// Each byte is first mapped to a code point, which is then packed into one to three UTF-8 bytes;
// no state is kept between calls.
constexpr std::uint16_t kReplacement = 0xFFFD;

// 0x80 to 0x9F; the rest of the upper half is Latin-1 and maps to itself.
constexpr std::uint16_t kUpperControlRow[32] = {
    0x20AC,       kReplacement, 0x201A, 0x0192, 0x201E, 0x2026,       0x2020, 0x2021,
    0x02C6,       0x2030,       0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement,
    kReplacement, 0x2018,       0x2019, 0x201C, 0x201D, 0x2022,       0x2013, 0x2014,
    0x02DC,       0x2122,       0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178};

std::uint16_t CodePointOf(std::uint8_t byte) {
  if (byte == '\t' || byte == '\n') {
    return byte;
  }
  VESK_BOUNDARY(byte == 0x1F);
  VESK_BOUNDARY(byte == 0x20);
  // Tab and line feed had to return earlier, or this test would replace them too; carriage return
  // and escape are replaced.
  if (byte < 0x20 || byte == 0x7F) {
    return kReplacement;
  }
  VESK_BOUNDARY(byte == 0x80);
  VESK_BOUNDARY(byte == 0x9F);
  VESK_BOUNDARY(byte == 0xA0);
  // These bounds keep the table index within 0 to 31.
  if (byte >= 0x80 && byte < 0xA0) {
    return kUpperControlRow[byte - 0x80];
  }
  return byte;
}

}  // namespace

int Windows1252ToUtf8(std::uint8_t byte, char out[3]) {
  const std::uint16_t code_point = CodePointOf(byte);
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  // Byte 0xE9 stays 0xE9 and becomes C3 A9.
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  // Byte 0x80 maps to 0x20AC and becomes E2 82 AC. A 16-bit code point never needs a fourth byte,
  // and no NUL is added.
  out[0] = static_cast<char>(0xE0 | (code_point >> 12));
  out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 3;
}

}  // namespace vesk::platform::posix
