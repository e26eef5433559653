#pragma once

#include <string>
#include <vector>

namespace plotmeter::bench {

struct Comparison {
  std::string name;
  std::vector<std::string> baselines;  // more than one: against the fastest of them
  std::string counter;
};

std::vector<Comparison>& Comparisons();

}  // namespace plotmeter::bench
