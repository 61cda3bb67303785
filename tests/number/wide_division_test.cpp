// DivideByTenToTheEight against the compiler's own 64-bit division, over the
// whole range of the number form. Where words have 32 bits the quotient is
// an estimate from the value's two halves, put right by one comparison
// either way; the cases include every way the estimate can fall.
#include "number/wide_division.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "number/digit_words.h"
#include "vesk.h"

namespace {

using vesk::DivideByTenToTheEight;

constexpr std::uint64_t kTenToTheEight = 100000000;

// How far the sum of the estimate's three rounded-down parts (42 times the
// high word, 0.94967296 times it in 32-bit fixed point, the low word over
// 10^8) falls short of the quotient: 0, 1 or 2. With one added, 0 takes
// the correction down, 2 the one up.
int Shortfall(std::uint64_t value) {
  const std::uint64_t high = value >> 32;
  const std::uint64_t low = value & 0xFFFFFFFFu;
  const std::uint64_t estimate = 42 * high + ((high * 4078814305u) >> 32) + low / kTenToTheEight;
  return static_cast<int>(value / kTenToTheEight - estimate);
}

void ExpectDividedRight(std::uint64_t value) {
  std::uint32_t remainder = 0xFFFFFFFFu;
  const std::uint64_t quotient = DivideByTenToTheEight(value, &remainder);
  ASSERT_EQ(quotient, value / kTenToTheEight) << value;
  ASSERT_EQ(remainder, value % kTenToTheEight) << value;
}

// For each high word, the low words where the remainder of the high part
// meets the low one: the last before a carry into the quotient, the carry
// itself, and the ends of the word.
std::vector<std::uint64_t> ValuesOfHighWord(std::uint64_t high) {
  const std::uint64_t base = high << 32;
  const std::uint64_t carry = kTenToTheEight - base % kTenToTheEight;
  return {base, base + carry - 1, base + carry, base + kTenToTheEight - 1, base + 0xFFFFFFFFu};
}

TEST(WideDivisionTest, MeetsTheCompilersDivisionAtTheBoundaries) {
  for (const std::uint64_t value :
       {std::uint64_t{0}, std::uint64_t{1}, kTenToTheEight - 1, kTenToTheEight, kTenToTheEight + 1,
        std::uint64_t{0xFFFFFFFFu}, std::uint64_t{1} << 32,
        (std::uint64_t{1} << 32) + kTenToTheEight - 1, std::uint64_t{9999999999999999},
        std::uint64_t{10000000000000000}, std::uint64_t{VESK_LARGEST_NUMBER} - 1,
        std::uint64_t{VESK_LARGEST_NUMBER}}) {
    ExpectDividedRight(value);
  }
}

// The first value where the estimate falls two short, its neighbours, and
// values of each kind from the table below: the correction down, none, the
// correction up.
TEST(WideDivisionTest, MeetsTheCompilersDivisionWhereTheEstimateIsPutRight) {
  const struct {
    std::uint64_t value;
    int shortfall;
  } cases[] = {
      {1828092799999999, 1},   {1828092800000000, 2},
      {1828092800000001, 2},   {981930027600118696, 2},
      {431683340700028261, 2}, {846307074100369064, 2},
      {656247381085762037, 0}, {924948642789419743, 0},
      {135951006097486908, 0}, {0, 0},
      {999999999999999999, 0}, {4294967296, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shortfall(c.value), c.shortfall) << c.value;
    ExpectDividedRight(c.value);
  }
}

// Every high word of the form's range in steps, with the low words where
// the carries fall, and random values: each way the estimate falls is met
// many times (two short, the rarest, over a hundred).
TEST(WideDivisionTest, MeetsTheCompilersDivisionOverTheWholeForm) {
  constexpr std::uint64_t kHighestHighWord = VESK_LARGEST_NUMBER >> 32;
  int met[3] = {};
  for (std::uint64_t high = 0; high <= kHighestHighWord; high += 9973) {
    for (const std::uint64_t value : ValuesOfHighWord(high)) {
      if (value <= VESK_LARGEST_NUMBER) {
        ++met[Shortfall(value)];
        ExpectDividedRight(value);
      }
    }
  }
  std::mt19937_64 random(20081722);
  for (int k = 0; k < 200000; ++k) {
    const std::uint64_t value = random() % (VESK_LARGEST_NUMBER + 1);
    ++met[Shortfall(value)];
    ExpectDividedRight(value);
  }
  EXPECT_GT(met[0], 1000);
  EXPECT_GT(met[1], 1000);
  EXPECT_GT(met[2], 100);
}

}  // namespace
