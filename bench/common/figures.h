// Figures printed after a benchmark run, one line each, so that scripts and notes can quote them:
//   "<benchmark>: <value> <unit>"       for every user counter (the counter's key is its unit)
//   "<benchmark>: <value> ms"           for the real time of one iteration
//   "<benchmark> / <baseline>: <ratio>" for every comparison declared with PLOTMETER_RATIO
//                                       of the time, "<benchmark> / <baseline> <counter>: <ratio>"
//                                       of another counter
//   "<benchmark> / <fastest peer>: <ratio>"  for PLOTMETER_RATIO_FASTEST, naming the fastest
//   "<benchmark> spread p10-p90 / median: <ratio>" for benchmarks run with Repeated
// Benchmarks with repetitions stand by their median.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace plotmeter::bench {

// Compare `counter` ("ms" for the time of one iteration) of benchmark `name` with that of
// `baseline`, both measured in the same run. Names are full run names ("BM_Rotate/real_time").
int CompareWith(const std::string& name, const std::string& baseline, const std::string& counter);
// Compare with the fastest (smallest `counter`) of `peers` that were measured.
int CompareWithFastest(const std::string& name, const std::vector<std::string>& peers,
                       const std::string& counter);

// One iteration a run, `repetitions` runs, in milliseconds of real time (or of the time the
// benchmark sets, with manualTime); reports the median and the 1st and 9th deciles ("p10",
// "p90"), from which the spread line is printed.
void Repeated(benchmark::internal::Benchmark* b, int repetitions = 20, bool manualTime = false);

// Registers `fn` as benchmark `name`, Repeated, to run after every benchmark declared with
// BENCHMARK: for the peers measured on a fresh heap (FreshHeap in peers.h), whose allocator
// settings stay for the rest of the process and so must not reach the others.
int RegisterLast(const std::string& name, void (*fn)(benchmark::State&), bool manualTime);

}  // namespace plotmeter::bench

#define PLOTMETER_RATIO_CAT2(a, b) a##b
#define PLOTMETER_RATIO_CAT(a, b) PLOTMETER_RATIO_CAT2(a, b)
#define PLOTMETER_RATIO_FASTEST(name, counter, ...)                                      \
  static const int PLOTMETER_RATIO_CAT(plotmeter_ratio_, __COUNTER__) [[maybe_unused]] = \
      ::plotmeter::bench::CompareWithFastest(name, {__VA_ARGS__}, counter)
#define PLOTMETER_RATIO(name, baseline, counter)                                         \
  static const int PLOTMETER_RATIO_CAT(plotmeter_ratio_, __COUNTER__) [[maybe_unused]] = \
      ::plotmeter::bench::CompareWith(name, baseline, counter)
