#include "ColorMatch.h"

#include <algorithm>
#include <cmath>

namespace plotmeter {

namespace {

double Linear(int channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double LabF(double t) {
  constexpr double kDelta = 6.0 / 29.0;
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

}  // namespace

LabColor ToLab(COLORREF color) {
  const double r = Linear(color & 0xFF), g = Linear((color >> 8) & 0xFF),
               b = Linear((color >> 16) & 0xFF);
  // sRGB to XYZ, relative to the D65 white point.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double ColorDistance(COLORREF a, COLORREF b, ColorSpace space) {
  if (space == ColorSpace::Lab) {
    const LabColor p = ToLab(a), q = ToLab(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                     (p.b - q.b) * (p.b - q.b));
  }
  const int dr = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  return std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
}

ColorMatcher::ColorMatcher(COLORREF target, double tolerance, ColorSpace space)
    : target_(target & 0xFFFFFFu),
      // NaN and negative tolerances match the colour itself only; 442 (the RGB cube's diagonal)
      // and beyond match everything in RGB, as does more than any Lab distance there is.
      tolerance_(std::isnan(tolerance) ? 0.0 : std::clamp(tolerance, 0.0, 1000.0)),
      space_(space),
      r_(target & 0xFF),
      g_((target >> 8) & 0xFF),
      b_((target >> 16) & 0xFF),
      limit2_(static_cast<int>(std::floor(tolerance_ * tolerance_ + 1e-9))),
      lab_(ToLab(target)) {}

double ColorMatcher::RgbWeight(int d2) const {
  return 1.0 - std::sqrt(static_cast<double>(d2)) / (tolerance_ + 1.0);
}

double ColorMatcher::LabWeight(COLORREF color) {
  CacheEntry& entry = cache_[(color * 2654435761u) >> 22];
  if (entry.color == color) return entry.weight;
  const LabColor p = ToLab(color);
  const double d = std::sqrt((p.l - lab_.l) * (p.l - lab_.l) + (p.a - lab_.a) * (p.a - lab_.a) +
                             (p.b - lab_.b) * (p.b - lab_.b));
  entry.color = color;
  entry.weight = d <= tolerance_ ? 1.0 - d / (tolerance_ + 1.0) : 0.0;
  return entry.weight;
}

}  // namespace plotmeter
