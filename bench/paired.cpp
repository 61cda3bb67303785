/*
 * Times two alternatives against each other and turns the rounds into medians, quartiles and JSON.
 * RunPaired first finds an operation count that makes a round long enough, then times both sides
 * with that count in alternating order and hands the samples to Summarize. Summarize is also open
 * to callers that gather their samples in another way, and ResultsAsJson writes out whatever
 * results it is given.
 */
#include "paired.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace vesk_bench {

namespace {

using Clock = std::chrono::steady_clock;

// The batch gets the whole count in one call, so the two clock readings and the call through
// std::function are paid once per batch, not per operation.
double SecondsOf(const Batch& batch, std::uint64_t count) {
  const auto start = Clock::now();
  batch(count);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Enough operations for a round of about the wanted length on the slower
// side, so that the clock's own cost does not count.
std::uint64_t OperationsPerRound(const PairedCase& paired, double seconds) {
  std::uint64_t count = 1;
  for (;;) {
    const double slower =
        std::max(SecondsOf(paired.vesk.batch, count), SecondsOf(paired.other.batch, count));
    // The cap of 2^40 ends the search for a batch that never takes measurable time.
    if (slower >= seconds || count >= (std::uint64_t{1} << 40)) {
      return count;
    }
    // If 1000 operations take 0.5 ms and 2 ms are wanted, the scale is 4 and the next try 4000.
    // Growth is held to 16 times a step because a very short reading is a poor guide, and count +
    // 1 guarantees progress where truncation would give the same count again.
    const double scale = slower > 0 ? seconds / slower : 16;
    count = std::max<std::uint64_t>(count + 1,
                                    static_cast<std::uint64_t>(count * std::min(scale, 16.0)));
  }
}

// Interpolates between the two nearest sorted values and needs at least one. For 1, 2, 4, 8 and a
// share of 0.25 the place is 0.75, which gives 1 * 0.25 + 2 * 0.75 = 1.75. The vector comes by
// value because it is sorted here.
double Quantile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const double place = share * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(place);
  // Keeps the upper index inside the vector for a single value or a share of 1.
  const std::size_t above = std::min(below + 1, values.size() - 1);
  const double weight = place - static_cast<double>(below);
  return values[below] * (1 - weight) + values[above] * weight;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char character : text) {
    if (character == '"' || character == '\\') {
      out += '\\';
    }
    out += character;
  }
  return out;
}

}  // namespace

PairedResult RunPaired(const PairedCase& paired, const RunSettings& settings) {
  const std::uint64_t count = OperationsPerRound(paired, settings.round_seconds);
  PairedSamples samples;
  constexpr int kWarmUpRounds = 3;
  for (int round = 0; round < settings.rounds + kWarmUpRounds; ++round) {
    // Each side goes first every other round.
    double vesk = 0;
    double other = 0;
    if (round % 2 == 0) {
      vesk = SecondsOf(paired.vesk.batch, count);
      other = SecondsOf(paired.other.batch, count);
    } else {
      other = SecondsOf(paired.other.batch, count);
      vesk = SecondsOf(paired.vesk.batch, count);
    }
    // Warm-up rounds are run but not kept. A round without a measurable other side has no ratio
    // and is dropped whole, which keeps the three vectors in step but can leave fewer rounds than
    // were asked for.
    if (round < kWarmUpRounds || other <= 0) {
      continue;
    }
    samples.ratios.push_back(vesk / other);
    samples.vesk.push_back(vesk);
    samples.other.push_back(other);
  }
  // Turns seconds per batch into nanoseconds per operation: 0.002 s for 4000 operations are 500
  // ns.
  return Summarize(paired, samples, 1e9 / static_cast<double>(count));
}

// The ratio is the median of the rounds' ratios, not the ratio of the two medians: times 1, 4, 3
// against 1, 2, 3 give 1, where the medians 3 and 2 would give 1.5. The values must follow the
// field order of PairedResult.
PairedResult Summarize(const PairedCase& paired, const PairedSamples& samples, double unit) {
  return PairedResult{paired.group,
                      paired.name,
                      paired.vesk.label,
                      paired.other.label,
                      Quantile(samples.vesk, 0.5) * unit,
                      Quantile(samples.other, 0.5) * unit,
                      Quantile(samples.ratios, 0.5),
                      Quantile(samples.ratios, 0.25),
                      Quantile(samples.ratios, 0.75),
                      static_cast<int>(samples.ratios.size()),
                      paired.target,
                      paired.target_text,
                      paired.target_ns};
}

std::string ResultsAsJson(const std::string& system, const std::string& library,
                          const std::vector<PairedResult>& results,
                          const std::vector<std::string>& notes) {
  std::string json = "{\"system\": \"" + Escaped(system) + "\", \"library\": \"" +
                     Escaped(library) + "\", \"notes\": [";
  for (std::size_t k = 0; k < notes.size(); ++k) {
    json += (k == 0 ? "\"" : ", \"") + Escaped(notes[k]) + "\"";
  }
  json += "], \"cases\": [\n";
  for (std::size_t k = 0; k < results.size(); ++k) {
    const PairedResult& r = results[k];
    // Only the numbers go through the fixed buffer; the texts, whose length is open, are appended
    // as strings.
    char figures[512];
    std::snprintf(figures, sizeof figures,
                  "\"vesk_ns\": %.3f, \"other_ns\": %.3f, \"ratio\": %.5f, \"ratio_low\": %.5f, "
                  "\"ratio_high\": %.5f, \"rounds\": %d, \"target\": %.4f, \"target_ns\": %.2f",
                  r.vesk_ns, r.other_ns, r.ratio, r.ratio_low, r.ratio_high, r.rounds, r.target,
                  r.target_ns);
    json += "  {\"group\": \"" + Escaped(r.group) + "\", \"name\": \"" + Escaped(r.name) +
            "\", \"vesk\": \"" + Escaped(r.vesk_label) + "\", \"other\": \"" +
            Escaped(r.other_label) + "\", \"target_text\": \"" + Escaped(r.target_text) + "\", " +
            figures + "}" + (k + 1 < results.size() ? ",\n" : "\n");
  }
  json += "]}\n";
  return json;
}

}  // namespace vesk_bench
