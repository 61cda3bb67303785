// Paired measurement: Vesk and the alternative it is compared with take
// turns, round by round, in one process on the same file, so that every
// drift of a shared machine (frequency, caches, neighbours) meets both
// alike. Each round gives the ratio of the two times; a case reports the
// median of those ratios and their interquartile band.
#ifndef VESK_BENCH_PAIRED_H
#define VESK_BENCH_PAIRED_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vesk_bench {

// Runs count operations of one alternative.
using Batch = std::function<void(std::uint64_t count)>;

struct Side {
  std::string label;
  Batch batch;
};

struct PairedCase {
  std::string group;
  std::string name;
  Side vesk;
  Side other;
  // The time ratio (Vesk / other) the case must stay within; 0 for none.
  double target;
  std::string target_text;
  // The time of one of Vesk's operations the case must stay under; 0 for
  // none (then the pairing only steadies the figure).
  double target_ns = 0;
};

struct PairedResult {
  std::string group;
  std::string name;
  std::string vesk_label;
  std::string other_label;
  double vesk_ns;  // median time of one operation
  double other_ns;
  double ratio;       // median of the per-round ratios Vesk / other
  double ratio_low;   // first quartile
  double ratio_high;  // third quartile
  int rounds;
  double target;
  std::string target_text;
  double target_ns;
};

struct RunSettings {
  int rounds = 101;
  double round_seconds = 0.002;  // for each side
};

PairedResult RunPaired(const PairedCase& paired, const RunSettings& settings);

// The rounds of one case: each side's sample and their ratio, round by round.
struct PairedSamples {
  std::vector<double> vesk;
  std::vector<double> other;
  std::vector<double> ratios;
};

// A case's figures from its rounds: each side's median times unit (what one
// sample is in the figure's own measure), and the median and quartiles of
// the ratios.
PairedResult Summarize(const PairedCase& paired, const PairedSamples& samples, double unit);

// Results as JSON, one object per case, for bench/report.py.
std::string ResultsAsJson(const std::string& system, const std::string& library,
                          const std::vector<PairedResult>& results,
                          const std::vector<std::string>& notes);

}  // namespace vesk_bench

#endif  // VESK_BENCH_PAIRED_H
