// The part of a picture searched for a curve: a polygon in picture pixels (a rectangle, the
// calibrated plot frame, or one the user draws), as the spans of whole pixels whose centres
// (i + 0.5, j + 0.5) lie inside it (even-odd rule), cut to the picture. Standard library only.
#pragma once

#include <cstddef>
#include <vector>

#include "PictureFrame.h"

namespace plotmeter {

class Region {
 public:
  // Polygons of more vertices are refused (an empty region): a row then has at most half as
  // many spans, which bounds the region's memory by the picture's height.
  static constexpr std::size_t kMaxVertices = 256;

  struct Span {
    int begin = 0, end = 0;  // pixels [begin, end) of a row
  };

  Region() = default;  // empty

  // The polygon `vertices` on a width x height picture. Fewer than 3 vertices, more than
  // kMaxVertices, or a vertex not finite: the empty region.
  static Region Polygon(const std::vector<PicturePosition>& vertices, int width, int height);
  // The rectangle between two opposite corners.
  static Region Rectangle(PicturePosition a, PicturePosition b, int width, int height);
  // The parallelogram of the calibration's origin, X-maximum and Y-maximum points (the fourth
  // corner at xMax + yMax - origin).
  static Region Parallelogram(PicturePosition origin, PicturePosition xMax, PicturePosition yMax,
                              int width, int height);
  // The whole picture.
  static Region Whole(int width, int height);

  bool IsEmpty() const { return pixels_ == 0; }
  std::size_t PixelCount() const { return pixels_; }
  // Rows [Top(), Bottom()) hold every span; an empty region has Top() == Bottom().
  int Top() const { return top_; }
  int Bottom() const {
    return top_ + static_cast<int>(rowStart_.empty() ? 0 : rowStart_.size() - 1);
  }
  // The bounding box of the polygon, in picture pixels, cut to the picture.
  double MinX() const { return minX_; }
  double MaxX() const { return maxX_; }
  double MinY() const { return minY_; }
  double MaxY() const { return maxY_; }

  // The spans of row y, left to right, none overlapping: [first, last).
  const Span* RowBegin(int y) const {
    if (y < top_ || y >= Bottom()) return spans_.data();
    return spans_.data() + rowStart_[static_cast<std::size_t>(y - top_)];
  }
  const Span* RowEnd(int y) const {
    if (y < top_ || y >= Bottom()) return spans_.data();
    return spans_.data() + rowStart_[static_cast<std::size_t>(y - top_) + 1];
  }
  bool Contains(int x, int y) const {
    for (const Span *s = RowBegin(y), *end = RowEnd(y); s != end; ++s)
      if (x >= s->begin && x < s->end) return true;
    return false;
  }
  // Whether picture position p lies on a pixel of the region.
  bool ContainsPosition(PicturePosition p) const;

 private:
  int top_ = 0;
  std::vector<std::size_t> rowStart_;  // spans of row top_ + k: [rowStart_[k], rowStart_[k + 1])
  std::vector<Span> spans_;
  std::size_t pixels_ = 0;
  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

}  // namespace plotmeter
