#pragma once

#include <string>
#include <vector>

namespace plotmeter::bench {

struct Comparison {
  std::string name;
  std::string baseline;
  std::string counter;
};

std::vector<Comparison>& Comparisons();

}  // namespace plotmeter::bench
