#include "number/decimal_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "interface/work_state.h"
#include "vesk.h"

namespace {

using vesk::FormatDecimal;

// The text in a number buffer as a host gives it: at least its 21 bytes,
// filled behind the NUL with digits, and no byte more for a longer text, so
// that the sanitizers see a reading past it.
bool ParseDecimal(const std::string& text) {
  std::vector<char> buffer(std::max<std::size_t>(text.size() + 1, VESK_NUMBER_BUFFER_SIZE), '7');
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  return vesk::ParseDecimal(buffer.data());
}

constexpr char kUntouched = 'Z';

struct Rendering {
  std::string text;
  std::size_t bytes_written;  // up to and including the NUL
  bool work_value_kept;
};

Rendering Render(std::int64_t value) {
  char buffer[40];
  std::memset(buffer, kUntouched, sizeof buffer);
  vesk::SetWorkValueWhole(value);
  FormatDecimal(buffer);
  std::size_t written = sizeof buffer;
  while (written > 0 && buffer[written - 1] == kUntouched) {
    --written;
  }
  return Rendering{buffer, written, vesk::WorkValueWhole() == value};
}

struct FormatCase {
  std::int64_t value;
  const char* text;
};

class FormatDecimalTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDecimalTest, WritesTheTextTheNulAndNothingBehind) {
  const Rendering rendering = Render(GetParam().value);
  EXPECT_EQ(rendering.text, GetParam().text);
  EXPECT_EQ(rendering.bytes_written, std::strlen(GetParam().text) + 1);
  EXPECT_LE(rendering.bytes_written, 21u);
  EXPECT_TRUE(rendering.work_value_kept);
}

INSTANTIATE_TEST_SUITE_P(
    InTheForm, FormatDecimalTest,
    ::testing::Values(FormatCase{0, "0"}, FormatCase{5, "05"}, FormatCase{10, "10"},
                      FormatCase{99, "99"}, FormatCase{100, "0100"}, FormatCase{123, "0123"},
                      FormatCase{1234, "1234"}, FormatCase{12345, "012345"},
                      FormatCase{1000001, "01000001"}, FormatCase{1048576, "01048576"},
                      FormatCase{99999999, "99999999"}, FormatCase{100000000, "0100000000"},
                      FormatCase{4294967295, "4294967295"}, FormatCase{4294967296, "4294967296"},
                      FormatCase{4294967301, "4294967301"},
                      // The last high word below the limit's, with every
                      // bit of the low one set.
                      FormatCase{999999997191651327, "999999997191651327"},
                      FormatCase{999999999999999999, "999999999999999999"}));

// Outside the form: never from a real size or position, but still defined
// and within the 21 bytes of the buffer: the unsigned value, in pairs. A
// value that has wrapped past 2^63 (positions advance as unsigned values)
// is its unsigned value too.
INSTANTIATE_TEST_SUITE_P(OutsideTheForm, FormatDecimalTest,
                         ::testing::Values(FormatCase{1000000000000000000, "01000000000000000000"},
                                           // The first high word above the limit's.
                                           FormatCase{1000000001486618624, "01000000001486618624"},
                                           FormatCase{1999999999999999999, "01999999999999999999"},
                                           FormatCase{2000000000000000000, "02000000000000000000"},
                                           FormatCase{INT64_MAX, "09223372036854775807"},
                                           FormatCase{INT64_MIN, "09223372036854775808"},
                                           FormatCase{-5, "18446744073709551611"},
                                           FormatCase{-1, "18446744073709551615"}));

struct ParseCase {
  std::string text;
  std::int64_t value;
};

class ParseDecimalTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDecimalTest, ReadsTheValueAndReplacesAllOfWorkValue) {
  vesk::WorkValue = vesk::WorkValueHalves{0xDEADBEEF, 0xFEEDFACE};
  vesk::TransferCount = 0x12345678;
  EXPECT_TRUE(ParseDecimal(GetParam().text));
  EXPECT_EQ(vesk::WorkValueWhole(), GetParam().value);
  EXPECT_EQ(vesk::TransferCount, 0x12345678u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDecimalTest,
    ::testing::Values(ParseCase{"", 0}, ParseCase{"0", 0}, ParseCase{"5", 5}, ParseCase{"05", 5},
                      ParseCase{"0005", 5}, ParseCase{"123", 123}, ParseCase{"0123", 123},
                      ParseCase{"000123", 123}, ParseCase{"1048576", 1048576},
                      ParseCase{"4294967301", 4294967301},
                      ParseCase{"999999999999999999", 999999999999999999},
                      // Blanks and other characters whose low four bits are 0 read as 0,
                      // letters as their low four bits.
                      ParseCase{" 5", 5}, ParseCase{"12 4", 1204}, ParseCase{"A5", 15},
                      ParseCase{"@9", 9}, ParseCase{"5 ", 50},
                      // Leading zeros beyond the 18th character are accepted.
                      ParseCase{"0000000000000000000000000001", 1},
                      ParseCase{std::string(40, ' ') + "77", 77},
                      ParseCase{std::string(30, '0') + "999999999999999999", 999999999999999999}));

class ParseOutsideTheFormTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ParseOutsideTheFormTest, IsRefusedAndLeavesWorkValueAlone) {
  vesk::WorkValue = vesk::WorkValueHalves{0xDEADBEEF, 0x00C0FFEE};
  EXPECT_FALSE(ParseDecimal(GetParam()));
  EXPECT_EQ(vesk::WorkValue.low, 0xDEADBEEFu);
  EXPECT_EQ(vesk::WorkValue.high, 0x00C0FFEEu);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseOutsideTheFormTest,
                         ::testing::Values("-5", "+5", "1.5", "12:00", "?", "5-",
                                           "1000000000000000000", "9999999999999999999",
                                           "1" + std::string(30, '0'), std::string(18, '9') + "-",
                                           "00000000000000000000000000000000-1",
                                           "1234567:", "0000000-", std::string(17, '0') + "."));

// Eight characters are read at a time: a character outside the form must be
// seen at every place of a group of eight, in the first group and the
// second, and in the pairs and the odd one that follow them.
std::vector<std::string> TextsWithABadCharacterAtEachPlace() {
  std::vector<std::string> texts;
  for (const std::string good : {"12345678", "1234567890123456", "123456789012345678", "123"}) {
    for (std::size_t place = 0; place < good.size(); ++place) {
      for (const char bad : {':', '-', '.', '?'}) {
        std::string text = good;
        text[place] = bad;
        texts.push_back(text);
      }
    }
  }
  return texts;
}

INSTANTIATE_TEST_SUITE_P(BadCharacterAtEachPlace, ParseOutsideTheFormTest,
                         ::testing::ValuesIn(TextsWithABadCharacterAtEachPlace()));

// Every group of eight digits, leading zeros included, as it comes out
// after a first pair: the rendering of 10^9 + n, for each n below 10^8, is
// "10" and n's eight digits. The text expected is counted up alongside.
TEST(FormatDecimalGroupsTest, EveryGroupOfEightDigitsComesOutExactly) {
  char expected[] = "1000000000";
  char text[VESK_NUMBER_BUFFER_SIZE];
  for (std::int64_t n = 0; n < 100000000; ++n) {
    vesk::SetWorkValueWhole(1000000000 + n);
    FormatDecimal(text);
    if (std::memcmp(text, expected, sizeof expected) != 0) {
      FAIL() << "1000000000 + " << n << " came out as " << text;
    }
    for (int place = 9; place >= 2 && ++expected[place] > '9'; --place) {
      expected[place] = '0';
    }
  }
}

TEST(DecimalTextRoundTripTest, EveryRenderingReadsBackAsItsValue) {
  std::mt19937_64 random(4294967301);
  std::vector<std::int64_t> values;
  std::int64_t power = 1;
  for (int digits = 0; digits < 18; ++digits, power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  for (int k = 0; k < 5000; ++k) {
    values.push_back(static_cast<std::int64_t>(random() % 1000000000000000000ULL));
  }
  for (const std::int64_t value : values) {
    const Rendering rendering = Render(value);
    vesk::SetWorkValueWhole(-1);
    ASSERT_TRUE(ParseDecimal(rendering.text)) << rendering.text;
    EXPECT_EQ(vesk::WorkValueWhole(), value) << rendering.text;
    // Plain decimal text, as a host writes it, reads the same.
    ASSERT_TRUE(ParseDecimal(std::to_string(value)));
    EXPECT_EQ(vesk::WorkValueWhole(), value);
  }
}

TEST(ParseDecimalTest, ReadsTextOfAnyLengthWithoutOverrunningItsStorage) {
  const std::string text = std::string(100000, '0') + "42";
  ASSERT_TRUE(ParseDecimal(text));
  EXPECT_EQ(vesk::WorkValueWhole(), 42);
  EXPECT_FALSE(ParseDecimal(std::string(100000, '9')));
}

}  // namespace
