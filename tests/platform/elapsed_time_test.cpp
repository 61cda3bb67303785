// Time between two readings of the clock, as the sharing gate's wait
// measures it: seconds beyond what a 32-bit long holds in nanoseconds.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/posix/elapsed_time.h"

namespace {

using vesk::platform::posix::NanosecondsBetween;

TEST(ElapsedTimeTest, HoldsSecondsPastWhatA32BitLongHolds) {
  const struct {
    timespec start;
    timespec end;
    std::int64_t nanoseconds;
  } cases[] = {
      {{100, 0}, {100, 5}, 5},
      {{100, 999999999}, {101, 1}, 2},
      {{100, 0}, {102, 147483647}, 2147483647},
      {{100, 0}, {102, 147483648}, 2147483648},
      {{100, 500000000}, {103, 0}, 2500000000},
      {{1, 0}, {3601, 0}, 3600000000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NanosecondsBetween(c.start, c.end), c.nanoseconds)
        << c.start.tv_sec << "." << c.start.tv_nsec << " to " << c.end.tv_sec << "."
        << c.end.tv_nsec;
  }
}

}  // namespace
