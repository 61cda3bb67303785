// The seek's own reading of plain text: the value, the echo left in the
// buffer, and nothing written behind its NUL, at every length it takes.
#include "number/seek_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "interface/work_state.h"
#include "model/reference_decimal.h"
#include "number/digit_words.h"
#include "vesk.h"

namespace {

using vesk::ReadPlainTextAndEcho;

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

TEST(SeekTextTest, PlainDigitsOfEveryLengthAreReadAndLeftAsTheirRendering) {
  for (const std::int64_t value : ValuesOfEachLength()) {
    const std::string text = std::to_string(value);
    const std::string echo = vesk_model::RenderDecimal(value);
    for (const char filler : {'Z', '7', '\0'}) {
      Buffer buffer = Holding(text, filler);
      vesk::WorkValue = kEarlierValue;
      ASSERT_TRUE(ReadPlainTextAndEcho(buffer.bytes)) << text;
      ASSERT_EQ(vesk::WorkValueWhole(), value) << text;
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
  EXPECT_FALSE(ReadPlainTextAndEcho(buffer.bytes)) << '"' << text << '"';
  EXPECT_EQ(std::memcmp(buffer.bytes, before.bytes, kBufferBytes), 0) << '"' << text << '"';
  EXPECT_EQ(vesk::WorkValue.low, kEarlierValue.low) << '"' << text << '"';
  EXPECT_EQ(vesk::WorkValue.high, kEarlierValue.high) << '"' << text << '"';
}

TEST(SeekTextTest, TextOfNoLengthInTheFormIsLeftAlone) {
  ExpectLeftAlone("");
  ExpectLeftAlone("1000000000000000000");
  ExpectLeftAlone("99999999999999999999");
  ExpectLeftAlone(std::string(VESK_NUMBER_BUFFER_SIZE, '1'));
}

TEST(SeekTextTest, ALeadingZeroInFrontOfMoreIsLeftAlone) {
  for (int digits = 2; digits <= vesk::kFormDigits; ++digits) {
    ExpectLeftAlone("0" + std::string(digits - 1, '5'));
  }
}

TEST(SeekTextTest, AnyOtherCharacterAtAnyPlaceIsLeftAlone) {
  // Neighbours of the digits, and bytes whose low four bits are digits.
  const char kOthers[] = {'/', ':', ' ', '+', '-', 'A', 'p', '\x80', '\xB0', '\xFF'};
  for (int digits = 1; digits <= vesk::kFormDigits; ++digits) {
    for (int place = 0; place < digits; ++place) {
      for (const char other : kOthers) {
        std::string text = std::to_string(TenToThe(digits) - 1);
        text[place] = other;
        ExpectLeftAlone(text);
      }
    }
  }
}

}  // namespace
