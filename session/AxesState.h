// The axis values that belong to the calibration points and the axes' kinds, as the session and
// its edit history keep them. Standard library only.
#pragma once

namespace plotmeter {

struct AxesState {
  double xMin = 0.0, xMax = 100.0, yMin = 0.0, yMax = 100.0;
  bool logX = false, logY = false;
  bool operator==(const AxesState& o) const {
    return xMin == o.xMin && xMax == o.xMax && yMin == o.yMin && yMax == o.yMax && logX == o.logX &&
           logY == o.logY;
  }
  bool operator!=(const AxesState& o) const { return !(*this == o); }
};

}  // namespace plotmeter
