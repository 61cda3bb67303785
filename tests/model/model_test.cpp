// Long seeded sequences of all ten file exports, against real files and the
// reference model, comparing every result, every number text, the table and
// the files' bytes.
//
//   model_tests --model_operations=1000000 --model_seed=7
//
// runs a million calls from seed 7; a failure prints its seed and the
// shortest sequence that shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "model/model_run.h"
#include "model/operations.h"

namespace {

std::size_t operations_to_run = 40000;
std::uint64_t first_seed = 20080722;
constexpr std::size_t kSequenceLength = 2000;

TEST(ModelTest, TheLibraryBehavesAsTheModelSays) {
  std::size_t done = 0;
  for (std::uint64_t seed = first_seed; done < operations_to_run; ++seed) {
    std::mt19937_64 random(seed);
    const auto operations =
        vesk_model::GenerateOperations(random, std::min(kSequenceLength, operations_to_run - done));
    if (const auto failure = vesk_model::RunAndShrink(operations)) {
      FAIL() << "seed " << seed << " " << *failure << "replay with --model_seed=" << seed
             << " --model_operations=" << operations.size();
    }
    done += operations.size();
  }
  std::printf("%zu calls compared with the model\n", done);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int k = 1; k < argc; ++k) {
    if (std::strncmp(argv[k], "--model_operations=", 19) == 0) {
      operations_to_run = std::strtoull(argv[k] + 19, nullptr, 10);
    } else if (std::strncmp(argv[k], "--model_seed=", 13) == 0) {
      first_seed = std::strtoull(argv[k] + 13, nullptr, 10);
    } else if (std::strcmp(argv[k], "--model_without_guard_pages") == 0) {
      vesk_model::UseGuardPages(false);
    }
  }
  return RUN_ALL_TESTS();
}
