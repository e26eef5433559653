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

// "BM_X/iterations:1/repeats:20/real_time" as "BM_X/real_time": the name ratios are declared
// with.
std::string ShortName(std::string name) {
  // The search for the end starts one past the part's own slash, so the slash of the next part
  // stays in the name; a part that comes last is erased to the end.
  for (const char* part : {"/iterations:", "/repeats:"}) {
    const std::size_t at = name.find(part);
    if (at == std::string::npos) continue;
    const std::size_t end = name.find('/', at + 1);
    name.erase(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return name;
}

// Prints each report as the console reporter does and keeps its figures by short name, since a
// ratio can be worked out only once both of its benchmarks have run.
class FigureCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // A failed or skipped run leaves no figure, so a ratio that needs it prints "not measured".
      if (run.error_occurred) continue;
      // With repetitions the median stands for the benchmark; its deciles give the spread.
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median" && run.aggregate_name != "p10" &&
          run.aggregate_name != "p90")
        continue;
      std::string name = ShortName(run.run_name.str());
      // The adjusted time is per iteration and in the run's own unit: 2500 microseconds become
      // 2500 * 1e-3 = 2.5 ms.
      const double ms = run.GetAdjustedRealTime() * ToMilliseconds(run.time_unit);
      // Deciles are kept apart, as under the same name they would overwrite the median's "ms".
      if (aggregate && run.aggregate_name != "median") {
        deciles_[name][run.aggregate_name] = ms;
        continue;
      }
      auto& figures = figures_[name];
      figures["ms"] = ms;
      for (const auto& [key, counter] : run.counters) figures[key] = counter.value;
      // The maps sort by name; this list keeps the order in which the benchmarks first reported,
      // each name once.
      if (std::find(order_.begin(), order_.end(), name) == order_.end()) order_.push_back(name);
    }
  }

  void PrintFigures() const {
    std::printf("\n");
    for (const std::string& name : order_) {
      for (const auto& [unit, value] : figures_.at(name))
        std::printf("%s: %.6g %s\n", name.c_str(), value, unit.c_str());
      const auto d = deciles_.find(name);
      // The median's at("ms") cannot throw: a name enters order_ only after its "ms" is stored.
      if (d != deciles_.end() && d->second.count("p10") && d->second.count("p90")) {
        const double median = figures_.at(name).at("ms");
        std::printf("%s: %.6g ms p10, %.6g ms p90\n", name.c_str(), d->second.at("p10"),
                    d->second.at("p90"));
        // With p10 = 9, p90 = 12 and a median of 10 ms the spread is (12 - 9) / 10 = 0.3.
        if (median > 0)
          std::printf("%s spread p10-p90 / median: %.3g\n", name.c_str(),
                      (d->second.at("p90") - d->second.at("p10")) / median);
      }
    }
    for (const auto& cmp : plotmeter::bench::Comparisons()) {
      const double* a = Find(cmp.name, cmp.counter);
      const std::string* best = nullptr;
      const double* b = nullptr;
      for (const std::string& baseline : cmp.baselines) {
        const double* v = Find(baseline, cmp.counter);
        // Keeps the smallest figure among the baselines that were measured. Zero is passed over
        // because it would become the divisor below.
        if (v && *v != 0 && (!b || *v < *b)) b = v, best = &baseline;
      }
      const std::string label = cmp.peers ? "fastest peer" : cmp.baselines.front();
      // Peers on a fresh heap are named so (peers.h).
      const char* kind = !cmp.peers ? ""
                         : best && best->find("Fresh") != std::string::npos
                             ? "  (fastest peer, fresh heap)"
                             : "  (fastest peer)";
      // A ratio of another counter than the time names it.
      const std::string counter = cmp.counter == "ms" ? "" : " " + cmp.counter;
      // best is set together with b, so it is not null here.
      if (a && b)
        std::printf("%s / %s%s: %.4g%s\n", cmp.name.c_str(), best->c_str(), counter.c_str(),
                    *a / *b, kind);
      else
        std::printf("%s / %s: not measured\n", cmp.name.c_str(), label.c_str());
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

  // Returns a pointer so that a figure not measured (null) differs from one that is zero. It
  // points into figures_, which does not change while the figures are printed.
  const double* Find(const std::string& name, const std::string& counter) const {
    auto run = figures_.find(name);
    if (run == figures_.end()) return nullptr;
    auto value = run->second.find(counter);
    return value == run->second.end() ? nullptr : &value->second;
  }

  std::vector<std::string> order_;
  std::map<std::string, std::map<std::string, double>> figures_;
  std::map<std::string, std::map<std::string, double>> deciles_;  // "p10", "p90" in ms
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Must come after the static registrations, which are done before main, and before the run, so
  // that these benchmarks are last in line.
  plotmeter::bench::RegisterLastBenchmarks();
  FigureCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Runs after all reports are in, so the figures stand in one block below the console table.
  reporter.PrintFigures();
  benchmark::Shutdown();
  return 0;
}
