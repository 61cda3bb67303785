/*
 * Checks the conversion of single Windows-1252 bytes to UTF-8 by comparing each result, byte for
 * byte, with the form its table row expects.
 */
#include "platform/posix/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Encoded(unsigned char byte) {
  // Three bytes hold the longest forms expected here, such as E2 82 AC for 0x80; the returned
  // length ends the string, so no terminating zero is needed.
  char out[3];
  const int length = vesk::platform::posix::Windows1252ToUtf8(byte, out);
  return std::string(out, static_cast<std::size_t>(length));
}

struct EncodingCase {
  // Unsigned, so that 0xFC stays 252 where plain char is signed.
  unsigned char byte;
  const char* utf8;
};

class Windows1252Test : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Windows1252Test, ShowsAsItsUtf8Form) {
  EXPECT_EQ(Encoded(GetParam().byte), GetParam().utf8);
}

// 0xFC is U+00FC, split into C3 (C0 + 3) and BC (80 + 3C). Newline and tab pass unchanged, while
// other controls become U+FFFD, EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Windows1252Test,
    ::testing::Values(EncodingCase{'A', "A"}, EncodingCase{' ', " "}, EncodingCase{'\n', "\n"},
                      EncodingCase{'\t', "\t"}, EncodingCase{0xFC, "\xC3\xBC"},  // u-umlaut
                      EncodingCase{0xE4, "\xC3\xA4"},                            // a-umlaut
                      EncodingCase{0xA0, "\xC2\xA0"}, EncodingCase{0xFF, "\xC3\xBF"},
                      EncodingCase{0x80, "\xE2\x82\xAC"},  // euro sign
                      EncodingCase{0x9F, "\xC5\xB8"},      // Y-diaeresis
                      // Undefined codes and controls cannot reach the terminal.
                      EncodingCase{0x81, "\xEF\xBF\xBD"}, EncodingCase{0x9D, "\xEF\xBF\xBD"},
                      EncodingCase{0x1B, "\xEF\xBF\xBD"}, EncodingCase{0x07, "\xEF\xBF\xBD"},
                      EncodingCase{0x1F, "\xEF\xBF\xBD"}, EncodingCase{'~', "~"},
                      EncodingCase{0x7F, "\xEF\xBF\xBD"}, EncodingCase{0x00, "\xEF\xBF\xBD"}));

}  // namespace
