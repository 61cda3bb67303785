// The number text: FormatDecimal and ParseDecimal against std::to_chars and
// std::from_chars over the same spread of values, 1 to 18 digits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_file.h"
#include "interface/work_state.h"
#include "number/decimal_text.h"

namespace vesk_bench {

namespace {

// Gives 256 values for each length from 1 to 18 digits, 4608 in all, made on the first call and
// shared by the benchmarks. The fixed seed repeats the same values from run to run.
const std::vector<std::int64_t>& Values() {
  static const std::vector<std::int64_t> values = [] {
    std::mt19937_64 random(20080722);
    std::vector<std::int64_t> made;
    std::int64_t power = 1;
    for (int digits = 1; digits <= 18; ++digits, power *= 10) {
      for (int k = 0; k < 256; ++k) {
        // With power at 100 the remainder is 0 to 899 and the sum 100 to 999, so the value has
        // exactly the wanted number of digits.
        made.push_back(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(power * 9)) +
                       power);
      }
    }
    // Mixes the lengths, so that the branch predictor cannot settle on one digit count for 256
    // values in a row.
    std::shuffle(made.begin(), made.end(), random);
    return made;
  }();
  return values;
}

// NUL-ended texts, as they lie in a host's buffer.
const std::vector<std::array<char, 21>>& Texts() {
  static const std::vector<std::array<char, 21>> texts = [] {
    std::vector<std::array<char, 21>> made;
    for (const std::int64_t value : Values()) {
      // to_chars writes no NUL; the zeroed array and the limit of 20 characters make sure one
      // follows.
      std::array<char, 21> text{};
      std::to_chars(text.data(), text.data() + 20, value);
      made.push_back(text);
    }
    return made;
  }();
  return texts;
}

void VeskFormat(benchmark::State& state) {
  const auto& values = Values();
  char buffer[21];
  std::size_t next = 0;
  for (auto _ : state) {
    // FormatDecimal takes its number from the shared work value, so storing it there is part of
    // the timed operation.
    vesk::SetWorkValueWhole(values[next]);
    vesk::FormatDecimal(buffer);
    benchmark::DoNotOptimize(buffer);
    // Wraps by a comparison, which keeps the cost of a division out of the timed loop.
    next = next + 1 == values.size() ? 0 : next + 1;
  }
}

// Adds the NUL itself, so that this side also leaves a complete C string in the buffer.
void ToChars(benchmark::State& state) {
  const auto& values = Values();
  char buffer[21];
  std::size_t next = 0;
  for (auto _ : state) {
    *std::to_chars(buffer, buffer + 20, values[next]).ptr = '\0';
    benchmark::DoNotOptimize(buffer);
    next = next + 1 == values.size() ? 0 : next + 1;
  }
}

void VeskParse(benchmark::State& state) {
  const auto& texts = Texts();
  std::size_t next = 0;
  for (auto _ : state) {
    // The call returns only whether the text was in form; the number lands in WorkValue, so both
    // are kept from being optimized away.
    benchmark::DoNotOptimize(vesk::ParseDecimal(texts[next].data()));
    benchmark::DoNotOptimize(vesk::WorkValue);
    next = next + 1 == texts.size() ? 0 : next + 1;
  }
}

// The text ends at its NUL, so from_chars first needs its length, as any
// reader of a host's buffer does.
void FromChars(benchmark::State& state) {
  const auto& texts = Texts();
  std::size_t next = 0;
  for (auto _ : state) {
    const char* text = texts[next].data();
    std::int64_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    benchmark::DoNotOptimize(value);
    next = next + 1 == texts.size() ? 0 : next + 1;
  }
}

}  // namespace

void RegisterNumberBenchmarks() {
  RegisterCase("format_decimal/vesk", &VeskFormat);
  RegisterCase("format_decimal/to_chars", &ToChars);
  RegisterCase("parse_decimal/vesk", &VeskParse);
  RegisterCase("parse_decimal/from_chars", &FromChars);
}

}  // namespace vesk_bench
