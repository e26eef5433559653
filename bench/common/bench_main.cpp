// Shared main of the benchmark programs: Google Benchmark's console output, then one line per
// figure and per declared ratio (see figures.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "figures_internal.h"

namespace {

class FigureCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions only the mean stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
      std::string name = run.run_name.str();
      auto& figures = figures_[name];
      figures["ms"] = run.GetAdjustedRealTime() * ToMilliseconds(run.time_unit);
      for (const auto& [key, counter] : run.counters) figures[key] = counter.value;
      if (std::find(order_.begin(), order_.end(), name) == order_.end()) order_.push_back(name);
    }
  }

  void PrintFigures() const {
    std::printf("\n");
    for (const std::string& name : order_) {
      for (const auto& [unit, value] : figures_.at(name))
        std::printf("%s: %.6g %s\n", name.c_str(), value, unit.c_str());
    }
    for (const auto& cmp : plotmeter::bench::Comparisons()) {
      const double* a = Find(cmp.name, cmp.counter);
      const double* b = Find(cmp.baseline, cmp.counter);
      if (a && b && *b != 0)
        std::printf("%s / %s: %.4g\n", cmp.name.c_str(), cmp.baseline.c_str(), *a / *b);
      else
        std::printf("%s / %s: not measured\n", cmp.name.c_str(), cmp.baseline.c_str());
    }
  }

 private:
  static double ToMilliseconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e-6;
      case benchmark::kMicrosecond:
        return 1e-3;
      case benchmark::kMillisecond:
        return 1.0;
      case benchmark::kSecond:
        return 1e3;
    }
    return 1.0;
  }

  const double* Find(const std::string& name, const std::string& counter) const {
    auto run = figures_.find(name);
    if (run == figures_.end()) return nullptr;
    auto value = run->second.find(counter);
    return value == run->second.end() ? nullptr : &value->second;
  }

  std::vector<std::string> order_;
  std::map<std::string, std::map<std::string, double>> figures_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FigureCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintFigures();
  benchmark::Shutdown();
  return 0;
}
