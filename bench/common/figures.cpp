#include "figures.h"

#include "figures_internal.h"

namespace plotmeter::bench {

std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> all;
  return all;
}

int CompareWith(const std::string& name, const std::string& baseline, const std::string& counter) {
  Comparisons().push_back({name, baseline, counter});
  return 0;
}

}  // namespace plotmeter::bench
