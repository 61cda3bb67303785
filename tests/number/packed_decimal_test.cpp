/*
 * Checks PackDecimal in two ways: against listed bytes, and by unpacking its result with a decoder
 * kept here and comparing with the input. Only the listed cases go past 18 digits, since the
 * pattern given there does not hold the value.
 */
#include "number/packed_decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using vesk::PackDecimal;
using vesk::PackedDecimal;

// The value of the ten bytes, digit by digit from the most significant.
std::int64_t UnpackDecimal(const PackedDecimal& packed) {
  std::int64_t magnitude = 0;
  for (int k = vesk::kPackedDigitBytes - 1; k >= 0; --k) {
    // Byte 0 holds the lowest two digits, so the loop runs downwards; for 1234 the last two steps
    // take 0x12 to 12, then 0x34 to 12 * 100 + 34.
    magnitude = magnitude * 100 + (packed.bytes[k] >> 4) * 10 + (packed.bytes[k] & 0x0F);
  }
  return (packed.bytes[vesk::kPackedSignByte] & vesk::kPackedNegative) != 0 ? -magnitude
                                                                            : magnitude;
}

// Widened to int to compare directly with the lists in PackCase.
std::vector<int> Bytes(const PackedDecimal& packed) {
  return std::vector<int>(packed.bytes, packed.bytes + 10);
}

struct PackCase {
  std::int64_t value;
  std::vector<int> bytes;  // byte 0 first
};

class PackDecimalTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackDecimalTest, GivesTheFloatingPointUnitsBytes) {
  EXPECT_EQ(Bytes(PackDecimal(GetParam().value)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PackDecimalTest,
    ::testing::Values(PackCase{0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      PackCase{5, {0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      PackCase{1234, {0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0}},
                      PackCase{1048576, {0x76, 0x85, 0x04, 0x01, 0, 0, 0, 0, 0, 0}},
                      PackCase{999999999999999999,
                               {0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x00}},
                      PackCase{-5, {0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
                      // Magnitudes of 10^18 and more give the invalid-value pattern.
                      PackCase{1000000000000000000, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF}},
                      PackCase{-1000000000000000000, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF}},
                      PackCase{INT64_MIN, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF}}));

TEST(UnpackDecimalTest, InvertsPackingAcrossTheForm) {
  // The fixed seed repeats the same values in every run.
  std::mt19937_64 random(20080722);
  std::vector<std::int64_t> values = {
      0, 1, 9, 10, 99, 100, 999999999999999999, -1, -999999999999999999};
  std::int64_t power = 1;
  // Powers from 1 to 10^17 with both neighbours, where the digit count changes: 99 fills one byte,
  // 100 needs a second. The final multiplication reaches 10^18, which still fits and is not added.
  for (int digits = 0; digits < 18; ++digits, power *= 10) {
    values.push_back(power);
    values.push_back(power - 1);
    values.push_back(power + 1);
  }
  for (int k = 0; k < 2000; ++k) {
    // The modulus keeps values below 10^18, so each one can be unpacked again.
    values.push_back(static_cast<std::int64_t>(random() % 1000000000000000000ULL));
  }
  for (const std::int64_t value : values) {
    EXPECT_EQ(UnpackDecimal(PackDecimal(value)), value);
  }
}

}  // namespace
