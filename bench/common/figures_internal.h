#pragma once

#include <string>
#include <vector>

namespace plotmeter::bench {

struct Comparison {
  std::string name;
  std::vector<std::string> baselines;  // against the fastest of them
  std::string counter;
  bool peers = false;  // the baselines are the peers (PLOTMETER_RATIO_FASTEST)
};

std::vector<Comparison>& Comparisons();

// Hands the benchmarks of RegisterLast to Google Benchmark, behind those registered so far.
void RegisterLastBenchmarks();

}  // namespace plotmeter::bench
