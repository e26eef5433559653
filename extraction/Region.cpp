/*
 * Fills a polygon row by row into spans of pixels, and tests whether a position falls on one. The
 * other shapes only work out their corners and go through Polygon, so its refusals and clipping
 * hold for them too. Spans lie row after row in one list; rowStart_ marks where each row begins
 * and has one closing entry, which look-ups by row depend on.
 */
#include "Region.h"

#include <algorithm>
#include <cmath>

namespace plotmeter {

Region Region::Polygon(const std::vector<PicturePosition>& vertices, int width, int height) {
  Region region;
  if (vertices.size() < 3 || vertices.size() > kMaxVertices || width <= 0 || height <= 0)
    return region;
  double minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
  for (const PicturePosition& v : vertices) {
    // Has to precede the casts to int below: a NaN could pass through the clamps, and its
    // conversion is undefined.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return region;
    minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
  }
  // Rows whose centres lie within the polygon's height, on the picture.
  const double top = std::clamp(std::ceil(minY - 0.5), 0.0, static_cast<double>(height));
  // A polygon above the picture, say with maxY = -3, gives -3 here; top as the lower bound turns
  // that into zero rows.
  const double bottom = std::clamp(std::floor(maxY - 0.5) + 1.0, top, static_cast<double>(height));
  region.top_ = static_cast<int>(top);
  const int rows = static_cast<int>(bottom) - region.top_;
  region.rowStart_.reserve(static_cast<std::size_t>(rows) + 1);
  std::vector<double> crossings;
  crossings.reserve(vertices.size());
  for (int k = 0; k < rows; ++k) {
    region.rowStart_.push_back(region.spans_.size());
    const double cy = region.top_ + k + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const PicturePosition& a = vertices[i];
      const PicturePosition& b = vertices[(i + 1) % vertices.size()];
      // Half-open in y, so that a vertex on the row counts once.
      if ((a.y <= cy) == (b.y <= cy)) continue;
      // The ends lie on different sides of cy, so the divisor is never 0.
      crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Pixels whose centres lie in [left, right).
      const double left = std::clamp(std::ceil(crossings[i] - 0.5), 0.0, double(width));
      // Crossings 1.5 and 4.5 give [1, 4): centre 1.5 is in, centre 4.5 is out.
      const double right = std::clamp(std::ceil(crossings[i + 1] - 0.5), left, double(width));
      if (right <= left) continue;
      const Span span{static_cast<int>(left), static_cast<int>(right)};
      // The rowStart_ test keeps a span from merging into the row above. Within a row, [1, 4) and
      // [4, 6) become [1, 6).
      if (!region.spans_.empty() && region.rowStart_.back() < region.spans_.size() &&
          region.spans_.back().end >= span.begin) {
        region.spans_.back().end = std::max(region.spans_.back().end, span.end);
      } else {
        region.spans_.push_back(span);
      }
    }
  }
  region.rowStart_.push_back(region.spans_.size());
  for (const Span& s : region.spans_) region.pixels_ += static_cast<std::size_t>(s.end - s.begin);
  region.minX_ = std::clamp(minX, 0.0, double(width));
  region.maxX_ = std::clamp(maxX, 0.0, double(width));
  region.minY_ = std::clamp(minY, 0.0, double(height));
  region.maxY_ = std::clamp(maxY, 0.0, double(height));
  return region;
}

Region Region::Rectangle(PicturePosition a, PicturePosition b, int width, int height) {
  return Polygon({a, {b.x, a.y}, b, {a.x, b.y}}, width, height);
}

Region Region::Parallelogram(PicturePosition origin, PicturePosition xMax, PicturePosition yMax,
                             int width, int height) {
  const PicturePosition corner{xMax.x + yMax.x - origin.x, xMax.y + yMax.y - origin.y};
  return Polygon({origin, xMax, corner, yMax}, width, height);
}

Region Region::Whole(int width, int height) {
  return Rectangle({0, 0}, {double(width), double(height)}, width, height);
}

bool Region::ContainsPosition(PicturePosition p) const {
  // Negated as a whole so that NaN is refused too. Negatives must go before the cast, which would
  // turn -0.5 into pixel 0.
  if (!(p.x >= 0 && p.y >= 0 && p.x < 1048576.0 && p.y < 1048576.0)) return false;
  return Contains(static_cast<int>(p.x), static_cast<int>(p.y));
}

}  // namespace plotmeter
