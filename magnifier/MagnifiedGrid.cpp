#include "MagnifiedGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plotmeter {

MagnifiedGrid::MagnifiedGrid(const ClientPixels& source, int x, int y)
    : m_bShown(true), m_x(x), m_y(y) {
  // Cell c shows client column x - centre + c; keep the cells whose pixel exists. The sums are
  // done in 64 bits, as a position may come from anywhere in the int range.
  const auto first = [](long long origin) {
    return static_cast<int>(std::clamp(-origin, 0LL, static_cast<long long>(kMagnifierCells)));
  };
  const auto end = [](long long origin, int size) {
    return static_cast<int>(
        std::clamp(size - origin, 0LL, static_cast<long long>(kMagnifierCells)));
  };
  const long long left = static_cast<long long>(x) - kMagnifierCentre;
  const long long top = static_cast<long long>(y) - kMagnifierCentre;
  if (source.pixels) {
    m_firstCol = first(left);
    m_endCol = std::max(m_firstCol, end(left, source.width));
    m_firstRow = first(top);
    m_endRow = std::max(m_firstRow, end(top, source.height));
  }
  if (source.ratio == 1) {
    for (int row = m_firstRow; row < m_endRow; ++row) {
      const std::uint32_t* from = source.pixels +
                                  static_cast<std::ptrdiff_t>(top + row) * source.stride +
                                  (left + m_firstCol);
      std::copy(from, from + (m_endCol - m_firstCol),
                m_cells.begin() + row * kMagnifierCells + m_firstCol);
    }
    return;
  }
  const auto stored = [&](long long v) {
    return static_cast<std::ptrdiff_t>(std::ceil(static_cast<double>(v) * source.ratio));
  };
  for (int row = m_firstRow; row < m_endRow; ++row) {
    const std::uint32_t* line = source.pixels + stored(top + row) * source.stride;
    for (int col = m_firstCol; col < m_endCol; ++col)
      m_cells[static_cast<std::size_t>(row * kMagnifierCells + col)] = line[stored(left + col)];
  }
}

std::string MagnifierPositionText(int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "x %d  y %d", x, y);
  return text;
}

std::array<OutlinePixel, 36> CentreOutline() {
  constexpr int lo = kMagnifierCentre * kMagnifierZoom - 1;  // 119
  constexpr int hi = lo + kMagnifierZoom + 1;                // 128
  std::array<OutlinePixel, 36> ring;
  std::size_t n = 0;
  // Two black, two white, ... all the way round: 36 pixels are nine whole periods, so the
  // pattern closes where it began.
  const auto put = [&](int x, int y) {
    ring[n] = {x, y, (n / 2) % 2 == 1};
    ++n;
  };
  for (int i = lo; i < hi; ++i) put(i, lo);  // top, left to right
  for (int i = lo; i < hi; ++i) put(hi, i);  // right, downward
  for (int i = hi; i > lo; --i) put(i, hi);  // bottom, right to left
  for (int i = hi; i > lo; --i) put(lo, i);  // left, upward
  return ring;
}

}  // namespace plotmeter
