// Extraction from charts of known data (charts/make-charts.py draws them with matplotlib and
// gnuplot and writes charts/cases.txt): the points against the curve as drawn, or the markers'
// centres, in picture pixels, away from the legend and crossings: median error at most 0.25
// pixels, worst at most 1; every point in the plot frame; a curve's points cover its length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Extract.h"
#include "PngReader.h"

namespace plotmeter {
namespace {

// Checks the extractors' accuracy against a text list of charts. ReadCases turns that list into
// Case records, and the test loads each picture and builds a region, a colour matcher and an axis
// mapping from its record. The algorithm word then picks the extractor; the mapping serves the
// line and averaging ones, while markers are found without it. Each returned point is checked
// against the frame, then measured against the record's reference points unless it falls in an
// excluded rectangle. Positions are picture pixels with y growing downwards.
struct Case {
  std::string name, picture, algorithm;
  PicturePosition origin, xMax, yMax;
  // X minimum, X maximum, Y minimum, Y maximum, then the X and Y logarithm flags, where nonzero
  // means logarithmic.
  double axes[6] = {};
  int rgb[3] = {};
  double tolerance = 0;
  bool lab = false;
  // The order depends on the algorithm: step and axis-unit flag for "line"; those two, window
  // width, gap and minimum pixels for "average"; minimum and maximum pixels otherwise. The test
  // indexes them unchecked, so the list must hold them all.
  std::vector<double> options;
  std::vector<std::vector<double>> exclude;  // x0 y0 x1 y1
  std::string kind;                          // "curve" or "markers"
  std::vector<PicturePosition> points;
};

// Each keyword line applies to the latest "case" line; unknown keywords, and lines before the
// first case, are skipped. A file that can't be opened gives an empty list, which the test's count
// check catches.
std::vector<Case> ReadCases() {
  std::ifstream in(PLOTMETER_EXTRACTION_CHARTS "/cases.txt");
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "case") {
      cases.emplace_back();
      words >> cases.back().name;
      continue;
    }
    if (cases.empty()) continue;
    Case& c = cases.back();
    if (key == "picture") {
      words >> c.picture;
    } else if (key == "frame") {
      words >> c.origin.x >> c.origin.y >> c.xMax.x >> c.xMax.y >> c.yMax.x >> c.yMax.y;
    } else if (key == "axes") {
      for (double& v : c.axes) words >> v;
    } else if (key == "colour") {
      words >> c.rgb[0] >> c.rgb[1] >> c.rgb[2];
    } else if (key == "tolerance") {
      std::string space;
      words >> c.tolerance >> space;
      // Another word, or none at all, leaves the colour space as RGB.
      c.lab = space == "lab";
    } else if (key == "algorithm") {
      words >> c.algorithm;
      for (double v; words >> v;) c.options.push_back(v);
    } else if (key == "exclude") {
      c.exclude.emplace_back();
      for (double v; words >> v;) c.exclude.back().push_back(v);
    } else if (key == "curve" || key == "markers") {
      c.kind = key;
      std::size_t n = 0;
      words >> n;
      // Takes the point lines from the file itself, so the outer loop doesn't see them as
      // keywords. The count is tested before getline, so the line after the last point isn't
      // swallowed.
      for (std::size_t i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream xy(line);
        PicturePosition p;
        xy >> p.x >> p.y;
        c.points.push_back(p);
      }
    }
  }
  return cases;
}

// The calibration of the frame's corners, as the calibration derives it (Calibration.h).
AxisMapping Mapping(const Case& c) {
  AxisMapping m;
  m.origin = c.origin;
  // The y differences are reversed so that up is positive.
  const double ax = c.xMax.x - c.origin.x, ay = c.origin.y - c.xMax.y;
  const double bx = c.yMax.x - c.origin.x, by = c.origin.y - c.yMax.y;
  m.axisAngle = std::atan(ay / ax);
  const double cs = std::cos(m.axisAngle), sn = std::sin(m.axisAngle);
  m.xAxisLength = ax * cs + ay * sn;
  // The part of the Y edge perpendicular to the X axis. For a level frame with origin (100, 400),
  // X end (500, 400) and Y end (100, 100), the angle is 0 and the lengths are 400 and 300.
  m.yAxisLength = by * cs - bx * sn;
  m.xMin = c.axes[0], m.xMax = c.axes[1], m.yMin = c.axes[2], m.yMax = c.axes[3];
  m.logX = c.axes[4] != 0, m.logY = c.axes[5] != 0;
  return m;
}

// With fewer than two vertices there is no segment and the result is infinity, which fails the
// test's bounds.
double DistanceToPolyline(PicturePosition p, const std::vector<PicturePosition>& line) {
  double best = INFINITY;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
    // Clamping keeps the foot of the perpendicular on the segment: for (3, 4) against (0, 0) to
    // (2, 0), 6 / 4 becomes 1 and the distance is measured to the end (2, 0).
    const double t = std::clamp(
        ((p.x - line[i].x) * dx + (p.y - line[i].y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - line[i].x - t * dx, p.y - line[i].y - t * dy));
  }
  return best;
}

// Edges count as inside. The first corner must have the smaller x and y, or the rectangle matches
// nothing.
bool Excluded(const Case& c, PicturePosition p) {
  for (const auto& e : c.exclude)
    if (p.x >= e[0] && p.y >= e[1] && p.x <= e[2] && p.y <= e[3]) return true;
  return false;
}

TEST(ChartAccuracy, PointsLieOnTheDrawnData) {
  const std::vector<Case> cases = ReadCases();
  // Must change together with the number of cases in cases.txt.
  ASSERT_EQ(cases.size(), 7u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture picture = LoadPngFile(PLOTMETER_EXTRACTION_CHARTS "/" + c.picture);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    const PixelSurface& pixels = picture.pixels;
    const Region region =
        Region::Parallelogram(c.origin, c.xMax, c.yMax, pixels.Width(), pixels.Height());
    const ColorMatcher matcher(MakeColor(c.rgb[0], c.rgb[1], c.rgb[2]), c.tolerance,
                               c.lab ? ColorSpace::Lab : ColorSpace::Rgb);
    const AxisMapping mapping = Mapping(c);
    ExtractResult result;
    // Spacing in pixels along the X axis, used only for the coverage check on curves.
    double step = 1;
    if (c.algorithm == "line") {
      LineOptions options;
      options.step = {c.options[0], c.options[1] != 0};
      result = ExtractLine(pixels, region, matcher, mapping, options, {}, ThreadPool::Shared());
      // A step of 0.1 on a 400-pixel axis from 0 to 10 is 4 pixels.
      step = options.step.inAxisUnits
                 ? c.options[0] * mapping.xAxisLength / (mapping.xMax - mapping.xMin)
                 : c.options[0];
    } else if (c.algorithm == "average") {
      AveragingOptions options;
      options.step = {c.options[0], c.options[1] != 0};
      options.windowWidth = c.options[2];
      options.gap = static_cast<int>(c.options[3]);
      options.minPixels = static_cast<int>(c.options[4]);
      result = ExtractAveraged(pixels, region, matcher, mapping, options, {}, ThreadPool::Shared());
      step = c.options[0];
    } else {
      MarkerOptions options;
      options.minPixels = static_cast<std::size_t>(c.options[0]);
      options.maxPixels = static_cast<std::size_t>(c.options[1]);
      result = ExtractMarkers(pixels, region, matcher, options, {}, ThreadPool::Shared());
    }
    ASSERT_EQ(result.status, ExtractStatus::Ok);
    std::vector<double> errors;
    std::vector<int> found(c.points.size(), 0);
    for (const ExtractedPoint& p : result.points) {
      // Within the plot frame (level on these charts).
      EXPECT_TRUE(p.position.x >= c.origin.x && p.position.x <= c.xMax.x &&
                  p.position.y >= c.yMax.y && p.position.y <= c.origin.y)
          << p.position.x << "," << p.position.y;
      // Skipped only after the frame check. A skipped point isn't counted in found either, so a
      // marker inside an excluded rectangle would fail the once-each check.
      if (Excluded(c, p.position)) continue;
      if (c.kind == "curve") {
        errors.push_back(DistanceToPolyline(p.position, c.points));
      } else {
        // Needs at least one reference point; on a tie the earlier marker wins.
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < c.points.size(); ++i)
          if (std::hypot(c.points[i].x - p.position.x, c.points[i].y - p.position.y) <
              std::hypot(c.points[nearest].x - p.position.x, c.points[nearest].y - p.position.y))
            nearest = i;
        // A marker split in two counts 2 and a missed one stays 0.
        ++found[nearest];
        errors.push_back(
            std::hypot(c.points[nearest].x - p.position.x, c.points[nearest].y - p.position.y));
      }
    }
    ASSERT_FALSE(errors.empty());
    std::vector<double> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    // For an even count this is the upper of the two middle values: index 2 of 4.
    const double median = sorted[sorted.size() / 2], worst = sorted.back();
    std::printf("%s: %zu points, median error %.3f px, worst %.3f px\n", c.name.c_str(),
                errors.size(), median, worst);
    EXPECT_LE(median, 0.25);
    EXPECT_LE(worst, 1.0);
    if (c.kind == "markers") {
      // Every marker once.
      for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], 1) << "marker " << i;
    } else {
      // Steps along the curve's length, less the gaps a dashed line and a crossing leave.
      const double length = c.points.back().x - c.points.front().x;
      // The length is the horizontal extent, so the curve's points must run from left to right.
      // With 380 pixels and a step of 4, 95 steps fit: "line" needs at least 86 points, "average"
      // 57. Excluded points aren't in errors, so they use up this allowance.
      const double expected = length / step * (c.algorithm == "average" ? 0.6 : 0.9);
      EXPECT_GE(static_cast<double>(errors.size()), expected);
    }
  }
}

}  // namespace
}  // namespace plotmeter
