// Figures printed after a benchmark run, one line each, so that scripts and notes can quote them:
//   "<benchmark>: <value> <unit>"       for every user counter (the counter's key is its unit)
//   "<benchmark>: <value> ms"           for the real time of one iteration
//   "<benchmark> / <baseline>: <ratio>" for every comparison declared with PLOTMETER_RATIO
#pragma once

#include <string>

namespace plotmeter::bench {

// Compare `counter` ("ms" for the time of one iteration) of benchmark `name` with that of
// `baseline`, both measured in the same run. Names are full run names ("BM_Rotate/real_time").
int CompareWith(const std::string& name, const std::string& baseline, const std::string& counter);

}  // namespace plotmeter::bench

#define PLOTMETER_RATIO_CAT2(a, b) a##b
#define PLOTMETER_RATIO_CAT(a, b) PLOTMETER_RATIO_CAT2(a, b)
#define PLOTMETER_RATIO(name, baseline, counter)                                      \
  static const int PLOTMETER_RATIO_CAT(plotmeter_ratio_, __LINE__) [[maybe_unused]] = \
      ::plotmeter::bench::CompareWith(name, baseline, counter)
