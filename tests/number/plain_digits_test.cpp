// The seek's own reading of plain text: the value, the echo it leaves in the
// buffer, and nothing written behind its NUL, at every length it takes.
#include "number/plain_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "interface/work_state.h"
#include "model/reference_decimal.h"
#include "number/decimal_text.h"
#include "number/digit_words.h"
#include "vesk.h"

namespace {

using vesk::ParsePlainDigits;

// Larger than the buffer the host registers: whatever the reading touches
// behind its 21 bytes shows too.
constexpr std::size_t kBufferBytes = 40;
constexpr vesk::WorkValueHalves kEarlierValue{0x01234567, 0x89ABCDEF};

struct Buffer {
  char bytes[kBufferBytes];
};

// The text and its NUL, then filler behind them: digits behind the NUL
// are where a reading that misses the NUL goes wrong.
Buffer Holding(const std::string& text, char filler) {
  Buffer buffer;
  std::memset(buffer.bytes, filler, sizeof buffer.bytes);
  std::memcpy(buffer.bytes, text.c_str(), text.size() + 1);
  return buffer;
}

std::int64_t TenToThe(int power) {
  std::int64_t value = 1;
  for (int k = 0; k < power; ++k) {
    value *= 10;
  }
  return value;
}

// What the seek leaves in the buffer once its move is made.
void Echo(char* buffer, int digits) {
  if (digits % 2 == 1 && std::string(buffer) != "0") {
    vesk::PutZeroInFront(buffer, digits);
  }
}

// For every count of digits: the least and greatest value, a row of
// different digits, and random values.
std::vector<std::int64_t> ValuesOfEachLength() {
  std::vector<std::int64_t> values = {0};
  std::mt19937_64 random(20261222);
  for (int digits = 1; digits <= vesk::kFormDigits; ++digits) {
    const std::int64_t least = digits == 1 ? 1 : TenToThe(digits - 1);
    const std::int64_t greatest = TenToThe(digits) - 1;
    values.push_back(least);
    values.push_back(greatest);
    values.push_back(std::stoll(std::string("987654321098765432").substr(0, digits)));
    for (int k = 0; k < 200; ++k) {
      values.push_back(least + static_cast<std::int64_t>(random() % (greatest - least + 1)));
    }
  }
  return values;
}

TEST(PlainDigitsTest, PlainDigitsOfEveryLengthAreReadAndLeftAsTheirRendering) {
  for (const std::int64_t value : ValuesOfEachLength()) {
    const std::string text = std::to_string(value);
    const std::string echo = vesk_model::RenderDecimal(value);
    for (const char filler : {'Z', '7', '\0'}) {
      Buffer buffer = Holding(text, filler);
      vesk::WorkValue = kEarlierValue;
      const int digits = ParsePlainDigits(buffer.bytes);
      ASSERT_EQ(digits, static_cast<int>(text.size())) << text;
      ASSERT_EQ(vesk::WorkValueWhole(), value) << text;
      Echo(buffer.bytes, digits);
      ASSERT_STREQ(buffer.bytes, echo.c_str()) << text;
      for (std::size_t k = echo.size() + 1; k < kBufferBytes; ++k) {
        ASSERT_EQ(buffer.bytes[k], filler) << "byte " << k << " behind the echo of " << text;
      }
    }
  }
}

// Everything else is left to the general reading: the buffer and WorkValue
// as they were.
void ExpectLeftAlone(const std::string& text) {
  const Buffer before = Holding(text, '7');
  Buffer buffer = before;
  vesk::WorkValue = kEarlierValue;
  EXPECT_EQ(ParsePlainDigits(buffer.bytes), 0) << '"' << text << '"';
  EXPECT_EQ(std::memcmp(buffer.bytes, before.bytes, kBufferBytes), 0) << '"' << text << '"';
  EXPECT_EQ(vesk::WorkValue.low, kEarlierValue.low) << '"' << text << '"';
  EXPECT_EQ(vesk::WorkValue.high, kEarlierValue.high) << '"' << text << '"';
}

TEST(PlainDigitsTest, TextOfNoLengthInTheFormIsLeftAlone) {
  ExpectLeftAlone("");
  ExpectLeftAlone("1000000000000000000");
  ExpectLeftAlone("99999999999999999999");
  ExpectLeftAlone(std::string(VESK_NUMBER_BUFFER_SIZE, '1'));
}

TEST(PlainDigitsTest, ALeadingZeroInFrontOfMoreIsLeftAlone) {
  for (int digits = 2; digits <= vesk::kFormDigits; ++digits) {
    ExpectLeftAlone("0" + std::string(digits - 1, '5'));
  }
}

// Every byte value at every place of texts of 1 to 20 characters: plain
// digits are read as the general reading reads them, anything else is left
// to it, and the general reading gives what the reference does.
TEST(PlainDigitsTest, EveryByteAtEveryPlaceIsReadOrLeftAsTheGeneralReadingHasIt) {
  const std::string row = "12345678901234567890";
  for (std::size_t length = 1; length <= row.size(); ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string bytes = row.substr(0, length);
        bytes[place] = static_cast<char>(byte);
        const std::string text = bytes.c_str();  // up to a NUL put in
        bool plain = !text.empty() && text.size() <= vesk::kFormDigits &&
                     (text[0] != '0' || text.size() == 1);
        for (const char character : text) {
          plain = plain && character >= '0' && character <= '9';
        }
        const auto expected = vesk_model::ReadDecimal(text);
        const Buffer before = Holding(bytes, '7');
        Buffer buffer = before;
        vesk::WorkValue = kEarlierValue;
        const int digits = ParsePlainDigits(buffer.bytes);
        ASSERT_EQ(digits != 0, plain) << "byte " << byte << " at " << place << " of " << length;
        if (plain) {
          ASSERT_EQ(digits, static_cast<int>(text.size()));
          ASSERT_EQ(vesk::WorkValueWhole(), *expected) << text;
        } else {
          ASSERT_EQ(std::memcmp(buffer.bytes, before.bytes, kBufferBytes), 0) << text;
          ASSERT_EQ(vesk::WorkValue.low, kEarlierValue.low) << text;
          ASSERT_EQ(vesk::WorkValue.high, kEarlierValue.high) << text;
        }
        ASSERT_EQ(vesk::ParseDecimal(buffer.bytes), expected.has_value())
            << "byte " << byte << " at " << place << " of " << length;
        if (expected.has_value()) {
          ASSERT_EQ(vesk::WorkValueWhole(), *expected) << text;
        }
      }
    }
  }
}

}  // namespace
