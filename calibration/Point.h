// A position in the graph window's client area: pixels, x to the right, y downward, exactly as
// the mouse events deliver it. The calibration stores some points with y reflected about the
// origin's row; each member says which form it holds.
#pragma once

namespace plotmeter {

struct Point {
  int x = 0;
  int y = 0;
};

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Point& a, const Point& b) { return !(a == b); }

}  // namespace plotmeter
