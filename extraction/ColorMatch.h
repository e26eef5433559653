// Whether a pixel has the colour of a curve: its distance from the curve's colour in RGB (0..255
// a channel, straight Euclidean) or in CIE Lab (CIE76 difference of sRGB under D65) within a
// tolerance. Standard library only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "PixelSurface.h"

namespace plotmeter {

enum class ColorSpace { Rgb, Lab };

struct LabColor {
  double l = 0.0, a = 0.0, b = 0.0;
};

// The CIE Lab coordinates of an sRGB colour (D65 white).
LabColor ToLab(COLORREF color);

// A colour as the user types it: "#RRGGBB" (or "RRGGBB") in hexadecimal, or "R, G, B" in
// decimal, 0 to 255 each, spaces around the parts allowed. False for anything else.
bool ParseColorText(const std::string& text, COLORREF& color);
// "#RRGGBB", upper-case hexadecimal.
std::string ColorText(COLORREF color);

// Distance of `a` from `b` in `space`.
double ColorDistance(COLORREF a, COLORREF b, ColorSpace space);

// Matches pixels against one colour. A matching pixel (distance <= tolerance) has the weight
// 1 - distance / (tolerance + 1), in (0, 1]: a pixel that an anti-aliased edge blends with the
// background weighs less than one of the curve's own colour, so that centroids fall between
// pixels where the drawing put the curve. Not shared between threads: the Lab matcher keeps a
// small cache of the colours it has seen (charts have few), which changes no result.
class ColorMatcher {
 public:
  ColorMatcher(COLORREF target, double tolerance, ColorSpace space);

  // The weight of `color`, or 0 where it does not match.
  double Weight(COLORREF color) {
    color &= 0xFFFFFFu;
    if (space_ == ColorSpace::Rgb) {
      const int dr = static_cast<int>(color & 0xFF) - r_;
      const int dg = static_cast<int>((color >> 8) & 0xFF) - g_;
      const int db = static_cast<int>((color >> 16) & 0xFF) - b_;
      const int d2 = dr * dr + dg * dg + db * db;
      if (d2 > limit2_) return 0.0;
      return RgbWeight(d2);
    }
    return LabWeight(color);
  }

  COLORREF Target() const { return target_; }
  double Tolerance() const { return tolerance_; }
  ColorSpace Space() const { return space_; }

 private:
  double RgbWeight(int d2) const;
  double LabWeight(COLORREF color);

  COLORREF target_;
  double tolerance_;
  ColorSpace space_;
  int r_, g_, b_;
  int limit2_;  // the largest squared RGB distance within the tolerance
  LabColor lab_;
  struct CacheEntry {
    std::uint32_t color = 0xFFFFFFFFu;  // none: no COLORREF has a top byte
    double weight = 0.0;
  };
  std::array<CacheEntry, 1024> cache_{};
};

}  // namespace plotmeter
