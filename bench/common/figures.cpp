/*
 * Holds two process-wide lists that static initialisers fill through the macros: the comparisons,
 * read by the reporter after the run, and the late benchmarks, handed over by
 * RegisterLastBenchmarks. Repeated sets up the runs and deciles the spread is printed from.
 */
#include "figures.h"

#include "figures_internal.h"

#include <algorithm>

namespace plotmeter::bench {

// A static local is built on first use, so initialisers in other source files can add to it in any
// order.
std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> all;
  return all;
}

// The result carries nothing; it lets the macro make this call by initialising a static int.
int CompareWith(const std::string& name, const std::string& baseline, const std::string& counter) {
  Comparisons().push_back({name, {baseline}, counter});
  return 0;
}

int CompareWithFastest(const std::string& name, const std::vector<std::string>& peers,
                       const std::string& counter) {
  Comparisons().push_back({name, peers, counter, true});
  return 0;
}

namespace {

struct Late {
  std::string name;
  void (*fn)(benchmark::State&);
  bool manualTime;
};

std::vector<Late>& LateBenchmarks() {
  static std::vector<Late> all;
  return all;
}

// The q-quantile of v, linear between the two nearest ranks.
double Quantile(const std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  std::vector<double> sorted(v);
  std::sort(sorted.begin(), sorted.end());
  // For 20 values and q = 0.1, at = 1.9: i = 1, f = 0.9, giving 0.1 * sorted[1] + 0.9 * sorted[2].
  const double at = q * static_cast<double>(sorted.size() - 1);
  const std::size_t i = static_cast<std::size_t>(at);
  const double f = at - static_cast<double>(i);
  return i + 1 < sorted.size() ? sorted[i] * (1 - f) + sorted[i + 1] * f : sorted[i];
}

}  // namespace

void Repeated(benchmark::internal::Benchmark* b, int repetitions, bool manualTime) {
  // Statistics are plain functions: one for each decile.
  const auto p10 = [](const std::vector<double>& v) { return Quantile(v, 0.1); };
  const auto p90 = [](const std::vector<double>& v) { return Quantile(v, 0.9); };
  if (manualTime)
    b->UseManualTime();
  else
    b->UseRealTime();
  b->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("p10", p10)
      ->ComputeStatistics("p90", p90);
}

int RegisterLast(const std::string& name, void (*fn)(benchmark::State&), bool manualTime) {
  LateBenchmarks().push_back({name, fn, manualTime});
  return 0;
}

// Call once: the list is not emptied, so a second call would register everything again.
void RegisterLastBenchmarks() {
  for (const Late& late : LateBenchmarks())
    Repeated(benchmark::RegisterBenchmark(late.name.c_str(), late.fn), 20, late.manualTime);
}

}  // namespace plotmeter::bench
