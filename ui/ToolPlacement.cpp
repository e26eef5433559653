#include "ToolPlacement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace plotmeter {

namespace {

std::int64_t Overlap(const CRect& a, const CRect& b) {
  const std::int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

std::int64_t Covered(const CRect& r, const std::vector<CRect>& rects) {
  std::int64_t sum = 0;
  for (const CRect& o : rects) sum += Overlap(r, o);
  return sum;
}

// Keeps a position on the work area where the window fits; its top-left corner wins otherwise.
int Clamp(int v, int size, int low, int high) { return std::max(low, std::min(v, high - size)); }

}  // namespace

CRect PlaceToolWindow(const CRect& wanted, int minHeight, const std::vector<CRect>& keepClear,
                      const std::vector<CRect>& others, const CRect& workArea) {
  const int width = wanted.Width(), height = wanted.Height();
  minHeight = std::max(1, std::min(minHeight, height));
  // The places worth trying: the wanted one, and every one that puts an edge of the window
  // against an edge of the work area or of another window, on either side of it.
  std::vector<int> xs{wanted.left, workArea.left, workArea.right - width};
  std::vector<int> ys{wanted.top, workArea.top, workArea.bottom - height};
  std::vector<int> bottoms{workArea.bottom};
  for (const auto* list : {&keepClear, &others})
    for (const CRect& r : *list) {
      xs.insert(xs.end(), {r.left, r.right, r.left - width, r.right - width});
      ys.insert(ys.end(), {r.top, r.bottom, r.top - height, r.bottom - height});
      bottoms.push_back(r.top);
    }
  CRect best = wanted;
  std::tuple<std::int64_t, std::int64_t, int, std::int64_t> bestCost{-1, 0, 0, 0};
  for (int x0 : xs)
    for (int y0 : ys) {
      // The full height, or as low as it must be to end at the next edge below its top.
      std::vector<int> heights{height};
      for (int b : bottoms)
        if (b - y0 >= minHeight && b - y0 < height) heights.push_back(b - y0);
      for (int h : heights) {
        const int x = Clamp(x0, width, workArea.left, workArea.right);
        const int y = Clamp(y0, h, workArea.top, workArea.bottom);
        const CRect r(x, y, x + width, y + h);
        const std::tuple<std::int64_t, std::int64_t, int, std::int64_t> cost{
            Covered(r, keepClear), Covered(r, others), height - h,
            std::int64_t{std::abs(x - wanted.left)} + std::abs(y - wanted.top)};
        if (std::get<0>(bestCost) < 0 || cost < bestCost) {
          bestCost = cost;
          best = r;
        }
      }
    }
  return best;
}

}  // namespace plotmeter
