/*
 * Checks the conversion of a byte to its two hex digits and of a 32-bit word to eight, upper case
 * and with leading zeros.
 */
#include "diagnostics/hex_digits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HexCase {
  unsigned byte;
  const char* digits;
};

class ByteToHexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(ByteToHexTest, GivesTwoUpperCaseDigitsHighNibbleFirst) {
  const vesk::HexPair pair = vesk::ByteToHex(static_cast<std::uint8_t>(GetParam().byte));
  EXPECT_EQ(std::string({pair.high, pair.low}), GetParam().digits);
}

// 09 to 0A and 9F to A0 step from digit to letter in the low and the high nibble.
INSTANTIATE_TEST_SUITE_P(Bytes, ByteToHexTest,
                         ::testing::Values(HexCase{0x00, "00"}, HexCase{0x09, "09"},
                                           HexCase{0x0A, "0A"}, HexCase{0x5A, "5A"},
                                           HexCase{0x9F, "9F"}, HexCase{0xA0, "A0"},
                                           HexCase{0xFF, "FF"}));

TEST(WordToHexTest, GivesEightDigitsWithLeadingZeros) {
  // The ninth element starts as NUL and ends the string for the comparison.
  char digits[9] = {};
  vesk::WordToHex(0x0000BEEF, digits);
  EXPECT_STREQ(digits, "0000BEEF");
  vesk::WordToHex(0xFFFFFFFF, digits);
  EXPECT_STREQ(digits, "FFFFFFFF");
}

}  // namespace
