#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Extract.h"

namespace plotmeter {
namespace {

constexpr COLORREF kWhite = MakeColor(255, 255, 255);
constexpr COLORREF kRed = MakeColor(220, 20, 30);
constexpr COLORREF kBlue = MakeColor(20, 60, 200);

PixelSurface Blank(int w, int h, COLORREF c = kWhite) {
  PixelSurface s = PixelSurface::Allocate(w, h);
  for (std::size_t i = 0; i < s.PixelCount(); ++i) s.Data()[i] = c;
  return s;
}

void Fill(PixelSurface& s, int x0, int y0, int x1, int y1, COLORREF c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) s.SetPixel(x, y, c);
}

// Axes along the picture's rows and columns: origin (ox, oy), X axis `length` pixels long.
AxisMapping Level(double ox, double oy, double length, double xMax = 100) {
  AxisMapping m;
  m.origin = {ox, oy};
  m.xAxisLength = length;
  m.yAxisLength = length;
  m.xMax = xMax;
  return m;
}

ThreadPool& Serial() {
  static ThreadPool pool(1);
  return pool;
}

ThreadPool& Four() {
  static ThreadPool pool(4);
  return pool;
}

TEST(ColorMatch, DistancesAndWeights) {
  EXPECT_DOUBLE_EQ(ColorDistance(MakeColor(0, 0, 0), MakeColor(3, 4, 0), ColorSpace::Rgb), 5.0);
  EXPECT_NEAR(ColorDistance(kWhite, MakeColor(0, 0, 0), ColorSpace::Lab), 100.0, 1e-3);
  const LabColor red = ToLab(MakeColor(255, 0, 0));  // the usual sRGB red
  EXPECT_NEAR(red.l, 53.24, 0.01);
  EXPECT_NEAR(red.a, 80.09, 0.01);
  EXPECT_NEAR(red.b, 67.20, 0.01);
  struct Case {
    ColorSpace space;
    double tolerance;
    COLORREF pixel;
    bool matches;
  } cases[] = {
      {ColorSpace::Rgb, 0, kRed, true},
      {ColorSpace::Rgb, 0, kRed + 1, false},
      {ColorSpace::Rgb, 5, MakeColor(223, 24, 30), true},  // distance 5 exactly
      {ColorSpace::Rgb, 4.99, MakeColor(223, 24, 30), false},
      {ColorSpace::Rgb, -3, kRed, true},        // a negative tolerance: the colour itself
      {ColorSpace::Rgb, NAN, kRed + 1, false},  // NaN likewise
      {ColorSpace::Rgb, 1000, kWhite, true},
      {ColorSpace::Lab, 2, MakeColor(221, 21, 31), true},
      {ColorSpace::Lab, 2, kBlue, false},
      {ColorSpace::Rgb, 0, kRed | 0xFF000000u, true},  // the top byte is not a colour
  };
  for (const Case& c : cases) {
    ColorMatcher m(kRed, c.tolerance, c.space);
    const double w = m.Weight(c.pixel);
    EXPECT_EQ(w > 0, c.matches) << c.tolerance << " " << std::hex << c.pixel;
    EXPECT_LE(w, 1.0);
    // The cache answers the same the second time.
    EXPECT_EQ(m.Weight(c.pixel), w);
  }
  ColorMatcher m(kRed, 10, ColorSpace::Rgb);
  EXPECT_DOUBLE_EQ(m.Weight(kRed), 1.0);
  EXPECT_DOUBLE_EQ(m.Weight(MakeColor(226, 28, 30)), 1.0 - 10.0 / 11.0);
}

TEST(ColorMatch, ColourTextsAsTheUserTypesThem) {
  struct Case {
    const char* text;
    bool ok;
    COLORREF color;
  } cases[] = {
      {"#1F77B4", true, MakeColor(0x1F, 0x77, 0xB4)},
      {"1f77b4", true, MakeColor(0x1F, 0x77, 0xB4)},
      {" # 1F 77 B4 ", true, MakeColor(0x1F, 0x77, 0xB4)},
      {"31, 119, 180", true, MakeColor(31, 119, 180)},
      {"0,0,255", true, MakeColor(0, 0, 255)},
      {"#1F77B", false, 0},
      {"#1F77B4F", false, 0},
      {"1G77B4", false, 0},
      {"256,0,0", false, 0},
      {"1,2", false, 0},
      {"1,2,3,4", false, 0},
      {"1,,3", false, 0},
      {"1,2,", false, 0},
      {"", false, 0},
      {"-1,2,3", false, 0},
      {"0001,2,3", false, 0},
  };
  for (const Case& c : cases) {
    COLORREF color = 0x123456;
    EXPECT_EQ(ParseColorText(c.text, color), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(color, c.color) << c.text;
      COLORREF back = 0;
      EXPECT_TRUE(ParseColorText(ColorText(color), back));
      EXPECT_EQ(back, color);
    }
  }
  EXPECT_EQ(ColorText(MakeColor(0x1F, 0x77, 0xB4)), "#1F77B4");
}

TEST(Region, SpansHoldThePixelsWhoseCentresLieInside) {
  // A rectangle from (2.5, 1.5) to (6.5, 3.5): centres 2.5 .. 5.5 in x, 1.5 .. 2.5 in y.
  Region r = Region::Rectangle({2.5, 1.5}, {6.5, 3.5}, 10, 10);
  EXPECT_EQ(r.PixelCount(), 8u);
  EXPECT_TRUE(r.Contains(2, 1) && r.Contains(5, 2));
  EXPECT_FALSE(r.Contains(6, 2) || r.Contains(2, 3) || r.Contains(1, 1) || r.Contains(2, 0));
  // Cut to the picture.
  EXPECT_EQ(Region::Rectangle({-5, -5}, {50, 3}, 10, 10).PixelCount(), 30u);
  EXPECT_EQ(Region::Whole(7, 3).PixelCount(), 21u);
  // A parallelogram leaning right: row j covers centres from 2 + j to 6 + j.
  Region p = Region::Parallelogram({2, 10}, {6, 10}, {12, 0}, 20, 10);
  for (int y = 0; y < 10; ++y) {
    const double left = 2 + (10 - (y + 0.5)) * 1.0;
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(p.Contains(x, y), x + 0.5 >= left && x + 0.5 < left + 4) << x << "," << y;
  }
  // A polygon with a notch: even-odd gives two spans on the notch's rows.
  Region u =
      Region::Polygon({{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}}, 9, 9);
  EXPECT_EQ(u.RowEnd(5) - u.RowBegin(5), 2);
  EXPECT_FALSE(u.Contains(4, 5));
  EXPECT_TRUE(u.Contains(4, 1));
  // Refused: too few or too many vertices, a vertex not finite, no picture.
  EXPECT_TRUE(Region::Polygon({{0, 0}, {5, 5}}, 9, 9).IsEmpty());
  EXPECT_TRUE(
      Region::Polygon(std::vector<PicturePosition>(Region::kMaxVertices + 1), 9, 9).IsEmpty());
  EXPECT_TRUE(Region::Polygon({{0, 0}, {NAN, 5}, {5, 0}}, 9, 9).IsEmpty());
  EXPECT_TRUE(Region::Rectangle({0, 0}, {5, 5}, 0, 9).IsEmpty());
  EXPECT_FALSE(u.ContainsPosition({NAN, 1}));
  EXPECT_TRUE(u.ContainsPosition({4.9, 1.2}));
}

TEST(ExtractLine, CentresOfRunsAlongTheAxisWithGapsLeft) {
  // A band of rows 20..22 from column 10 to 29, then nothing, then rows 30..31 from 40 to 59;
  // an anti-aliased row 23 under the first half-weighs toward it.
  PixelSurface pic = Blank(80, 60);
  Fill(pic, 10, 20, 30, 23, kRed);
  Fill(pic, 40, 30, 60, 32, kRed);
  const AxisMapping axes = Level(5.25, 50.5, 70);  // origin inside pixel (5, 50)
  const Region region = Region::Parallelogram({5.25, 50.5}, {75.25, 50.5}, {5.25, 0.5}, 80, 60);
  ColorMatcher matcher(kRed, 30, ColorSpace::Rgb);
  const ExtractResult r =
      ExtractLine(pic, region, matcher, axes, LineOptions{}, ExtractLimits{}, Serial());
  ASSERT_EQ(r.status, ExtractStatus::Ok);
  ASSERT_EQ(r.points.size(), 40u);
  for (std::size_t i = 0; i < r.points.size(); ++i) {
    const ExtractedPoint& p = r.points[i];
    const bool first = i < 20;
    EXPECT_DOUBLE_EQ(p.position.x, (first ? 10.5 : 20.5) + static_cast<double>(i));
    EXPECT_DOUBLE_EQ(p.position.y, first ? 21.5 : 31.0);
    EXPECT_EQ(p.pixels, first ? 3 : 2);
  }
  // Steps of 10 X units are 7 pixels from the origin itself: samples at u = 0, 7, 14, ...
  LineOptions coarse;
  coarse.step = {10.0, true};
  const ExtractResult c =
      ExtractLine(pic, region, matcher, axes, coarse, ExtractLimits{}, Serial());
  ASSERT_EQ(c.points.size(), 6u);
  EXPECT_DOUBLE_EQ(c.points[0].position.x, 12.5);  // 5.25 + 7 lies on column 12
  EXPECT_DOUBLE_EQ(c.points[5].position.x, 54.5);
  // Runs thicker than allowed give nothing.
  LineOptions thin;
  thin.maxThickness = 2;
  EXPECT_EQ(ExtractLine(pic, region, matcher, axes, thin, ExtractLimits{}, Serial()).points.size(),
            20u);
}

TEST(ExtractLine, AntiAliasedEdgesMoveTheCentroid) {
  PixelSurface pic = Blank(20, 20);
  Fill(pic, 0, 8, 20, 10, kRed);                       // rows 8, 9
  Fill(pic, 0, 10, 20, 11, MakeColor(237, 137, 142));  // row 10 half blended with white
  const AxisMapping axes = Level(0, 20, 20);
  ColorMatcher matcher(kRed, 320, ColorSpace::Rgb);
  const ExtractResult r = ExtractLine(pic, Region::Whole(20, 20), matcher, axes, LineOptions{},
                                      ExtractLimits{}, Serial());
  ASSERT_EQ(r.points.size(), 20u);
  // Between 9 (the blend ignored) and 9.5 (weighed in fully).
  EXPECT_GT(r.points[3].position.y, 9.1);
  EXPECT_LT(r.points[3].position.y, 9.45);
}

TEST(ExtractLine, TiltedAxesSampleAcrossTheCurve) {
  // Axes turned 30 degrees anticlockwise; a curve parallel to the X axis, 20 pixels above it.
  const double a = M_PI / 6, c = std::cos(a), s = std::sin(a);
  const double ox = 20, oy = 150;
  PixelSurface pic = Blank(200, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) {
      const double dx = x + 0.5 - ox, dy = oy - (y + 0.5);
      const double v = c * dy - s * dx;
      if (std::fabs(v - 20) <= 1.5) pic.SetPixel(x, y, kBlue);
    }
  AxisMapping axes = Level(ox, oy, 150);
  axes.axisAngle = a;
  const PicturePosition o{ox, oy}, xm{ox + 150 * c, oy - 150 * s}, ym{ox - 60 * s, oy - 60 * c};
  const Region region = Region::Parallelogram(o, xm, ym, 200, 160);
  ColorMatcher matcher(kBlue, 10, ColorSpace::Rgb);
  const ExtractResult r =
      ExtractLine(pic, region, matcher, axes, LineOptions{}, ExtractLimits{}, Four());
  ASSERT_EQ(r.status, ExtractStatus::Ok);
  ASSERT_GT(r.points.size(), 140u);
  for (const ExtractedPoint& p : r.points) {
    const double dx = p.position.x - ox, dy = oy - p.position.y;
    EXPECT_NEAR(c * dy - s * dx, 20.0, 0.5);
    EXPECT_TRUE(region.ContainsPosition(p.position));
  }
}

TEST(ExtractAveraged, DashedThickLineGivesOnePointAWindow) {
  // A 5-pixel band, dashes of 6 columns on and 4 off, and a 1-pixel hole inside every dash.
  PixelSurface pic = Blank(100, 40);
  for (int x = 0; x < 100; ++x)
    if (x % 10 < 6) Fill(pic, x, 10, x + 1, 15, kRed);
  for (int x = 2; x < 100; x += 10) pic.SetPixel(x, 12, kWhite);
  const AxisMapping axes = Level(0, 40, 100);
  ColorMatcher matcher(kRed, 10, ColorSpace::Rgb);
  AveragingOptions options;
  options.step = {10.0, false};
  options.windowWidth = 10;
  options.gap = 2;
  const ExtractResult r = ExtractAveraged(pic, Region::Whole(100, 40), matcher, axes, options,
                                          ExtractLimits{}, Serial());
  ASSERT_EQ(r.status, ExtractStatus::Ok);
  ASSERT_GE(r.points.size(), 9u);
  for (const ExtractedPoint& p : r.points) EXPECT_NEAR(p.position.y, 12.5, 0.05);
  // The line algorithm on the same picture: the gaps between dashes are left out, the holes
  // split their columns in two.
  const ExtractResult line = ExtractLine(pic, Region::Whole(100, 40), matcher, axes, LineOptions{},
                                         ExtractLimits{}, Serial());
  EXPECT_EQ(line.points.size(), 50u + 2 * 10u);
  // A window too wide, a step too small, a gap out of range, a frame that is not finite.
  AveragingOptions bad = options;
  bad.windowWidth = kMaxWindowPixels * 2;
  EXPECT_EQ(ExtractAveraged(pic, Region::Whole(100, 40), matcher, axes, bad, {}, Serial()).status,
            ExtractStatus::BadParameters);
  bad = options, bad.step.step = kMinStepPixels / 2;
  EXPECT_EQ(ExtractAveraged(pic, Region::Whole(100, 40), matcher, axes, bad, {}, Serial()).status,
            ExtractStatus::BadParameters);
  bad = options, bad.gap = -1;
  EXPECT_EQ(ExtractAveraged(pic, Region::Whole(100, 40), matcher, axes, bad, {}, Serial()).status,
            ExtractStatus::BadParameters);
  AxisMapping nan = axes;
  nan.axisAngle = NAN;
  EXPECT_EQ(
      ExtractAveraged(pic, Region::Whole(100, 40), matcher, nan, options, {}, Serial()).status,
      ExtractStatus::BadParameters);
  LineOptions units;
  units.step = {1.0, true};
  AxisMapping flat = axes;
  flat.xMax = flat.xMin;  // no X range: no step in its units
  EXPECT_EQ(ExtractLine(pic, Region::Whole(100, 40), matcher, flat, units, {}, Serial()).status,
            ExtractStatus::BadParameters);
}

TEST(ExtractMarkers, BlobsWithinTheSizeRangeAtTheirCentroids) {
  PixelSurface pic = Blank(60, 40);
  Fill(pic, 5, 5, 8, 8, kRed);      // 9 pixels, centroid (6.5, 6.5)
  Fill(pic, 20, 10, 24, 12, kRed);  // 8 pixels, centroid (22, 11)
  pic.SetPixel(24, 12, kRed);       // a diagonal neighbour joins it: 9 pixels
  pic.SetPixel(40, 5, kRed);        // too small
  Fill(pic, 30, 20, 50, 35, kRed);  // too large
  Fill(pic, 2, 30, 5, 33, kBlue);   // another colour
  Fill(pic, 55, 5, 58, 8, kRed);    // outside the region
  ColorMatcher matcher(kRed, 10, ColorSpace::Rgb);
  MarkerOptions options;
  options.minPixels = 4;
  options.maxPixels = 100;
  const Region region = Region::Rectangle({0, 0}, {54, 40}, 60, 40);
  const ExtractResult r = ExtractMarkers(pic, region, matcher, options, {}, Four());
  ASSERT_EQ(r.status, ExtractStatus::Ok);
  ASSERT_EQ(r.points.size(), 2u);
  EXPECT_DOUBLE_EQ(r.points[0].position.x, 6.5);
  EXPECT_DOUBLE_EQ(r.points[0].position.y, 6.5);
  EXPECT_EQ(r.points[1].pixels, 9);
  EXPECT_NEAR(r.points[1].position.x, (8 * 22.0 + 24.5) / 9, 1e-12);
  EXPECT_NEAR(r.points[1].position.y, (8 * 11.0 + 12.5) / 9, 1e-12);
  // A U-shaped blob whose arms meet only at the bottom is one blob.
  PixelSurface u = Blank(20, 20);
  Fill(u, 2, 2, 4, 15, kRed);
  Fill(u, 10, 2, 12, 15, kRed);
  Fill(u, 2, 15, 12, 17, kRed);
  const ExtractResult one =
      ExtractMarkers(u, Region::Whole(20, 20), matcher, options, {}, Serial());
  ASSERT_EQ(one.points.size(), 1u);
  EXPECT_EQ(one.points[0].pixels, 26 + 26 + 20);
  options.minPixels = 200;
  EXPECT_EQ(ExtractMarkers(u, Region::Whole(20, 20), matcher, options, {}, Serial()).status,
            ExtractStatus::BadParameters);
}

TEST(Extract, CapsEndASearchWithItsStatusAndNoPoints) {
  // A checkerboard: every pixel its own run and blob.
  PixelSurface pic = Blank(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = (y & 1); x < 64; x += 2) pic.SetPixel(x, y, kRed);
  ColorMatcher matcher(kRed, 0, ColorSpace::Rgb);
  ExtractLimits limits;
  limits.maxRuns = 1000;
  MarkerOptions single;
  single.minPixels = 1;
  const ExtractResult runs =
      ExtractMarkers(pic, Region::Whole(64, 64), matcher, single, limits, Four());
  EXPECT_EQ(runs.status, ExtractStatus::TooManyRuns);
  EXPECT_TRUE(runs.points.empty());
  limits.maxRuns = 2048;
  limits.maxPoints = 1;  // the checkerboard is one blob (diagonal neighbours) ...
  EXPECT_EQ(
      ExtractMarkers(pic, Region::Whole(64, 64), matcher, single, limits, Four()).points.size(),
      1u);
  limits.maxPoints = 2047;  // ... and every pixel its own run across the axis
  const ExtractResult line = ExtractLine(pic, Region::Whole(64, 64), matcher, Level(0, 64, 64),
                                         LineOptions{}, limits, Four());
  EXPECT_EQ(line.status, ExtractStatus::TooManyPoints);
  EXPECT_TRUE(line.points.empty());
  limits.maxPoints = 2048;
  EXPECT_EQ(ExtractLine(pic, Region::Whole(64, 64), matcher, Level(0, 64, 64), LineOptions{},
                        limits, Four())
                .points.size(),
            2048u);
}

bool Same(const ExtractResult& a, const ExtractResult& b) {
  if (a.status != b.status || a.points.size() != b.points.size()) return false;
  for (std::size_t i = 0; i < a.points.size(); ++i)
    if (a.points[i].position.x != b.points[i].position.x ||
        a.points[i].position.y != b.points[i].position.y ||
        a.points[i].weight != b.points[i].weight || a.points[i].pixels != b.points[i].pixels)
      return false;
  return true;
}

TEST(Extract, ThePoolGivesTheSingleThreadedResult) {
  // Noise of three colours, a third of it red, large enough to be split over the threads.
  std::mt19937 random(7);
  PixelSurface pic = Blank(700, 500);
  const COLORREF colours[] = {kWhite, kWhite, kWhite, kWhite, kRed, MakeColor(200, 40, 40)};
  for (std::size_t i = 0; i < pic.PixelCount(); ++i) pic.Data()[i] = colours[random() % 6];
  AxisMapping axes = Level(30.3, 480.7, 600);
  // A notch makes two spans on some rows.
  const Region region = Region::Polygon(
      {{10, 10}, {690, 30}, {600, 490}, {300, 490}, {300, 200}, {250, 200}, {250, 490}, {40, 400}},
      700, 500);
  for (ColorSpace space : {ColorSpace::Rgb, ColorSpace::Lab}) {
    // Level axes (rows and columns), and tilted ones.
    axes.axisAngle = space == ColorSpace::Rgb ? 0.0 : 0.05;
    ColorMatcher matcher(kRed, space == ColorSpace::Rgb ? 40 : 10, space);
    ExtractLimits limits;
    limits.maxPoints = 1000000;
    const ExtractResult line = ExtractLine(pic, region, matcher, axes, {}, limits, Serial());
    EXPECT_TRUE(Same(line, ExtractLine(pic, region, matcher, axes, {}, limits, Four())));
    ASSERT_GT(line.points.size(), 10000u);
    // A run lies on pixels of the region, and so does its centroid.
    for (const ExtractedPoint& p : line.points) ASSERT_TRUE(region.ContainsPosition(p.position));
    AveragingOptions averaging;
    averaging.gap = 1;
    EXPECT_TRUE(Same(ExtractAveraged(pic, region, matcher, axes, averaging, limits, Serial()),
                     ExtractAveraged(pic, region, matcher, axes, averaging, limits, Four())));
    MarkerOptions markers;
    markers.minPixels = 1;
    const ExtractResult serial = ExtractMarkers(pic, region, matcher, markers, limits, Serial());
    EXPECT_GT(serial.points.size(), 100u);
    EXPECT_TRUE(Same(serial, ExtractMarkers(pic, region, matcher, markers, limits, Four())));
    EXPECT_EQ(MatchOverlay(pic, region, matcher, 350, 250, Serial()),
              MatchOverlay(pic, region, matcher, 350, 250, Four()));
  }
}

TEST(MatchOverlay, CellsShowThePixelsTheyStandFor) {
  PixelSurface pic = Blank(8, 4);
  pic.SetPixel(2, 1, kRed);
  pic.SetPixel(7, 3, kRed);
  ColorMatcher matcher(kRed, 0, ColorSpace::Rgb);
  const std::vector<std::uint8_t> same =
      MatchOverlay(pic, Region::Whole(8, 4), matcher, 8, 4, Serial());
  ASSERT_EQ(same.size(), 32u);
  EXPECT_EQ(same[1 * 8 + 2], 1);
  EXPECT_EQ(same[3 * 8 + 7], 1);
  EXPECT_EQ(std::count(same.begin(), same.end(), 1), 2);
  // Twice the size: each pixel four cells; the region leaves out the second red pixel.
  const std::vector<std::uint8_t> big =
      MatchOverlay(pic, Region::Rectangle({0, 0}, {6, 4}, 8, 4), matcher, 16, 8, Serial());
  EXPECT_EQ(std::count(big.begin(), big.end(), 1), 4);
  EXPECT_EQ(big[2 * 16 + 4], 1);
  // Shrunk to 3 x 2: cells of columns [0, 2), [2, 5), [5, 8) and rows [0, 2), [2, 4), so that
  // each red pixel shows in the cell it falls in ...
  EXPECT_EQ(MatchOverlay(pic, Region::Whole(8, 4), matcher, 3, 2, Serial()),
            (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 1}));
  // ... and a line one pixel thin shows whole at a quarter of the size, within the region.
  PixelSurface thin = Blank(40, 40);
  Fill(thin, 0, 13, 40, 14, kRed);
  const std::vector<std::uint8_t> quarter =
      MatchOverlay(thin, Region::Rectangle({0, 0}, {20, 40}, 40, 40), matcher, 10, 10, Four());
  EXPECT_EQ(std::count(quarter.begin(), quarter.end(), 1), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(quarter[3 * 10 + i], 1) << i;
  EXPECT_TRUE(MatchOverlay(pic, Region::Whole(8, 4), matcher, 0, 4, Serial()).empty());
  EXPECT_TRUE(MatchOverlay(PixelSurface(), Region::Whole(8, 4), matcher, 4, 4, Serial()).empty());
}

}  // namespace
}  // namespace plotmeter
