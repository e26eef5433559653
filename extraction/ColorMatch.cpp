/*
 * Measures how far apart two colours are, and converts colours to and from text. Lab distances go
 * through ToLab, which undoes the sRGB curve, forms XYZ and applies the Lab curve; RGB distances
 * use the channel bytes directly. ColorMatcher prepares its target once, then turns each distance
 * into a weight, caching Lab results because that conversion is costly.
 */
#include "ColorMatch.h"

#include <algorithm>
#include <cmath>

namespace plotmeter {

namespace {

double Linear(int channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The straight piece replaces the cube root near zero, where its slope grows without bound; both
// give 6/29 at the joint.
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

// `color` is written only once the whole text has parsed, so a failed call leaves it unchanged.
bool ParseColorText(const std::string& text, COLORREF& color) {
  std::string t;
  for (char c : text)
    if (c != ' ' && c != '\t') t += c;
  if (!t.empty() && t[0] == '#') t.erase(0, 1);
  int parts[3] = {0, 0, 0};
  if (t.find(',') != std::string::npos) {
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      // The last part runs to the end of the text, so in "1,2,3,4" it is "3,4" and fails at the
      // comma.
      const std::size_t end = i < 2 ? t.find(',', at) : t.size();
      if (end == std::string::npos || end == at || end - at > 3) return false;
      for (std::size_t k = at; k < end; ++k) {
        if (t[k] < '0' || t[k] > '9') return false;
        parts[i] = parts[i] * 10 + (t[k] - '0');
      }
      if (parts[i] > 255) return false;
      at = end + 1;
    }
  } else {
    if (t.size() != 6) return false;
    for (int i = 0; i < 6; ++i) {
      const char c = t[static_cast<std::size_t>(i)];
      const int v = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (v < 0) return false;
      // Two digits make one channel: "1F" gives 1 * 16 + 15 = 31.
      parts[i / 2] = parts[i / 2] * 16 + v;
    }
  }
  color = MakeColor(static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
                    static_cast<std::uint8_t>(parts[2]));
  return true;
}

std::string ColorText(COLORREF color) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  // Red sits in the lowest byte, so 0x0000FF becomes "#FF0000".
  for (int shift : {0, 8, 16}) {
    const unsigned v = (color >> shift) & 0xFF;
    text += kDigits[v >> 4];
    text += kDigits[v & 15];
  }
  return text;
}

double ColorDistance(COLORREF a, COLORREF b, ColorSpace space) {
  if (space == ColorSpace::Lab) {
    const LabColor p = ToLab(a), q = ToLab(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                     (p.b - q.b) * (p.b - q.b));
  }
  // Signed before subtracting: an unsigned difference would wrap below zero.
  const int dr = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  return std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
}

// limit2_ reads tolerance_, so tolerance_ must stay declared before it. The 1e-9 absorbs rounding:
// a tolerance of sqrt(3) may square to just under 3, yet must admit a squared distance of 3.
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

// The added 1 keeps the weight above 0 at the tolerance itself (10 gives 1 - 10/11) and avoids
// dividing by zero.
double ColorMatcher::RgbWeight(int d2) const {
  return 1.0 - std::sqrt(static_cast<double>(d2)) / (tolerance_ + 1.0);
}

double ColorMatcher::LabWeight(COLORREF color) {
  // The top 10 bits of the 32-bit product pick one of 1024 slots; colours that share a slot
  // overwrite each other and are recomputed.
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
