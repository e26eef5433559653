// Extraction by colour on a small picture and parameters, both taken from the bytes: the sides,
// the algorithm and its options, the colour space and tolerance, the axes (level or tilted), the
// region (the whole picture, a rectangle, the plot frame or a polygon), the caps, then the pixels
// as indices into a palette of a few colours with blends between them, so that matches are
// common. Checks: the pool's result is the single-threaded one; a result holds no more points
// than its cap and only with the status Ok; every point is finite, on the picture, weighs no
// more than its pixels; a line's point on level axes lies on a matching pixel of the region; a
// marker's pixel count lies in its range; the overlay marks the matching pixels of the region
// at the picture's size, and the cells that hold one when shrunk.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Extract.h"

namespace {

using namespace plotmeter;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Next() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  double Fraction() { return Next() / 255.0; }
};

constexpr COLORREF kPalette[] = {MakeColor(255, 255, 255), MakeColor(220, 20, 30),
                                 MakeColor(20, 60, 200),   MakeColor(0, 0, 0),
                                 MakeColor(237, 137, 142), MakeColor(200, 40, 40),
                                 MakeColor(128, 128, 128), MakeColor(221, 21, 31)};

bool Same(const ExtractResult& a, const ExtractResult& b) {
  if (a.status != b.status || a.points.size() != b.points.size()) return false;
  for (std::size_t i = 0; i < a.points.size(); ++i)
    if (a.points[i].position.x != b.points[i].position.x ||
        a.points[i].position.y != b.points[i].position.y ||
        a.points[i].weight != b.points[i].weight || a.points[i].pixels != b.points[i].pixels)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ThreadPool serial(1);
  static ThreadPool parallel(3);
  Bytes in{data, size};
  const int width = 1 + in.Next() % 96, height = 1 + in.Next() % 96;
  const int algorithm = in.Next() % 3;
  const ColorSpace space = in.Next() & 1 ? ColorSpace::Lab : ColorSpace::Rgb;
  const COLORREF target = kPalette[in.Next() % 8];
  const double tolerance = in.Next() - 8.0;  // some negative
  // Axes: level (a zero angle) half the time.
  AxisMapping axes;
  const std::uint8_t angle = in.Next();
  axes.axisAngle = angle < 128 ? 0.0 : (angle - 192) / 40.0;
  axes.origin = {in.Fraction() * width * 1.2 - 0.1 * width, in.Fraction() * height * 1.2};
  axes.xAxisLength = (in.Next() - 64) * 0.75;
  axes.yAxisLength = in.Next() * 0.5;
  axes.xMin = in.Next() - 100.0;
  axes.xMax = in.Next() - 100.0;
  axes.logX = in.Next() & 1;
  AxisStep step;
  step.inAxisUnits = in.Next() & 1;
  // Steps from a quarter pixel up, so that a run stays short; 0 is refused.
  const std::uint8_t stepByte = in.Next();
  step.step = stepByte == 0 ? 0.0 : 0.25 + stepByte / 16.0;
  const std::uint8_t regionKind = in.Next() % 4;
  std::vector<PicturePosition> vertices;
  const int corners = 3 + in.Next() % 6;
  for (int i = 0; i < corners; ++i)
    vertices.push_back({in.Fraction() * (width + 4) - 2, in.Fraction() * (height + 4) - 2});
  Region region;
  if (regionKind == 0) {
    region = Region::Whole(width, height);
  } else if (regionKind == 1) {
    region = Region::Rectangle(vertices[0], vertices[1], width, height);
  } else if (regionKind == 2) {
    region = Region::Parallelogram(vertices[0], vertices[1], vertices[2], width, height);
  } else {
    region = Region::Polygon(vertices, width, height);
  }
  ExtractLimits limits;
  limits.maxPoints = in.Next() & 1 ? 16 : 100000;
  limits.maxRuns = in.Next() & 1 ? 32 : 100000;
  LineOptions line{step, in.Next() % 8};
  AveragingOptions averaging{step, 0.5 + in.Next() / 8.0, in.Next() % 8 - 1};
  averaging.minPixels = in.Next() % 4;
  MarkerOptions markers;
  markers.minPixels = in.Next() % 16;
  markers.maxPixels = in.Next() % 64;

  PixelSurface picture = PixelSurface::Allocate(width, height);
  Check(!picture.IsNull());
  for (std::size_t i = 0; i < picture.PixelCount(); ++i)
    picture.Data()[i] = kPalette[in.Next() % 8];

  const ColorMatcher matcher(target, tolerance, space);
  ExtractResult a, b;
  if (algorithm == 0) {
    a = ExtractLine(picture, region, matcher, axes, line, limits, serial);
    b = ExtractLine(picture, region, matcher, axes, line, limits, parallel);
  } else if (algorithm == 1) {
    a = ExtractAveraged(picture, region, matcher, axes, averaging, limits, serial);
    b = ExtractAveraged(picture, region, matcher, axes, averaging, limits, parallel);
  } else {
    a = ExtractMarkers(picture, region, matcher, markers, limits, serial);
    b = ExtractMarkers(picture, region, matcher, markers, limits, parallel);
  }
  Check(Same(a, b));
  Check(a.points.size() <= limits.maxPoints);
  Check(a.status == ExtractStatus::Ok || a.points.empty());
  ColorMatcher check = matcher;
  for (const ExtractedPoint& p : a.points) {
    Check(std::isfinite(p.position.x) && std::isfinite(p.position.y));
    Check(p.position.x >= 0 && p.position.y >= 0 && p.position.x <= width &&
          p.position.y <= height);
    Check(p.pixels > 0 && p.weight > 0 && p.weight <= p.pixels + 1e-9);
    if (algorithm == 0 && axes.axisAngle == 0.0) {
      const int x = static_cast<int>(p.position.x), y = static_cast<int>(p.position.y);
      Check(region.Contains(x, y) && check.Weight(picture.GetPixel(x, y)) > 0);
    }
    if (algorithm == 2)
      Check(static_cast<std::size_t>(p.pixels) >= markers.minPixels &&
            static_cast<std::size_t>(p.pixels) <= markers.maxPixels);
  }
  // The overlay at the picture's own size marks exactly the matching pixels of the region.
  const std::vector<std::uint8_t> cells =
      MatchOverlay(picture, region, matcher, width, height, parallel);
  Check(cells.size() == picture.PixelCount());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      Check(cells[static_cast<std::size_t>(y) * width + x] ==
            (region.Contains(x, y) && check.Weight(picture.GetPixel(x, y)) > 0));
  // Shrunk to a third: a cell is marked exactly where a pixel it stands for (columns and rows
  // from floor(i * s) up to floor((i + 1) * s), the last cell to the edge) matches in the region.
  const int w3 = (width + 2) / 3, h3 = (height + 2) / 3;
  const std::vector<std::uint8_t> small = MatchOverlay(picture, region, matcher, w3, h3, parallel);
  const double sx = double(width) / w3, sy = double(height) / h3;
  const auto span = [](int i, double s, int n, int cells, int& from, int& to) {
    if (s > 1) {
      from = std::min(n - 1, static_cast<int>(i * s));
      to = i + 1 == cells ? n : std::max(from + 1, std::min(n, static_cast<int>((i + 1) * s)));
    } else {
      from = std::min(n - 1, static_cast<int>((i + 0.5) * s));
      to = from + 1;
    }
  };
  for (int j = 0; j < h3; ++j)
    for (int i = 0; i < w3; ++i) {
      int x0, x1, y0, y1;
      span(i, sx, width, w3, x0, x1);
      span(j, sy, height, h3, y0, y1);
      bool any = false;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          any = any || cells[static_cast<std::size_t>(y) * width + x] != 0;
      Check(small[static_cast<std::size_t>(j) * w3 + i] == any);
    }
  return 0;
}
