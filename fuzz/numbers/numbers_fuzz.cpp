// Reads arbitrary text as an axis edit would, and checks that an accepted value survives being
// written and read back, and that a refused text leaves the value alone.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "NumberText.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double untouched = -12345.678;
  double value = untouched;
  if (!plotmeter::ReadAxisNumber(text, value)) {
    Check(SameBits(value, untouched));
    return 0;
  }
  Check(value != 0.0 || !std::signbit(value));  // "-0" and its kin are refused

  const std::string written = plotmeter::WriteAxisNumber(value);
  Check(!written.empty() && written.size() <= plotmeter::kAxisTextLimit);
  Check(written.find(',') == std::string::npos);
  double back = untouched;
  Check(plotmeter::ReadAxisNumber(written, back));
  if (std::isnan(value)) {
    Check(std::isnan(back));
  } else if (std::isinf(value)) {
    Check(back == value);
  } else if (std::isinf(back) && !std::isinf(value)) {
    // 15 digits of a value next to the largest double round up beyond it.
    Check(std::fabs(value) >= 1.797693134862315e308);
  } else {
    Check(std::signbit(back) == std::signbit(value));
    Check(std::fabs(back - value) <= std::fmax(std::fabs(value) * 1e-14, 5e-324));
    // A decimal of 15 significant digits survives a double unchanged.
    if (std::fabs(value) >= DBL_MIN || value == 0.0) {
      Check(plotmeter::WriteAxisNumber(back) == written);
    }
  }

  const std::string fixed = plotmeter::FormatFixed2(value);
  if (std::isfinite(value)) {
    Check(fixed.size() >= 4 && fixed[fixed.size() - 3] == '.');
  }
  return 0;
}
