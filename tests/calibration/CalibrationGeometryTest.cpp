#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Calibration.h"
#include "NumberText.h"
#include "TextFieldExchange.h"

namespace plotmeter {
namespace {

// The defaults make {} an axis pair of 0 to 100 each, and {"-inf", "inf"} changes X alone. Each
// minimum comes before its maximum, unlike the order in which the fields are exchanged.
struct AxisTexts {
  const char* xMin = "0";
  const char* xMax = "100";
  const char* yMin = "0";
  const char* yMax = "100";
};

// Changes the texts alone. The numeric members keep their old values until something reads the
// fields, such as UpdateData(true) or MeasurePoint.
void TypeAxisValues(CTextCalibration& cal, const AxisTexts& a) {
  cal.m_fields.SetText(res::IDC_XMIN, a.xMin);
  cal.m_fields.SetText(res::IDC_XMAX, a.xMax);
  cal.m_fields.SetText(res::IDC_YMIN, a.yMin);
  cal.m_fields.SetText(res::IDC_YMAX, a.yMax);
}

// Takes client points, with y growing downwards. The origin goes first because its row is the one
// the two maxima are mirrored about; the frame comes last because it needs all three points.
void Calibrate(CCalibration& cal, Point origin, Point xMax, Point yMax) {
  cal.SetOrigin(origin.x, origin.y);
  cal.SetXMaxPoint(xMax.x, xMax.y);
  cal.SetYMaxPoint(yMax.x, yMax.y);
  cal.ComputeAxisFrame();
}

// A client point and the texts expected for it. currentY is the row mirrored about the origin's
// row, 2 * origin.y - y: with the origin at row 300, row 175 reads "425" and row 400 reads "200".
struct Measured {
  Point point;
  const char* currentX;
  const char* currentY;
  const char* xValue;
  const char* yValue;
};

// One calibration with the frame expected from it. storedXMax and storedYMax hold mirrored rows,
// so a Y maximum at row 50 over an origin at row 300 is stored as 550. The lengths are signed: an
// X axis pointing left has angle -0.0 and length -200, not pi and 200. yLength is the Y maximum's
// distance from the X axis line, not from the origin.
struct FrameCase {
  const char* name;
  Point origin, xMax, yMax;
  AxisTexts axes;
  Point storedXMax, storedYMax;
  double angle, xLength, yLength;
  std::vector<Measured> points;
  bool logX = false, logY = false;
};

// In the level case, (300, 400) lies 200 of 300 along X and 100 below the X axis of a 250 long Y
// axis: 66.67 and -40.00. In the tilted case, (225, 175) is 125 right of and 125 above the origin;
// projected on the direction (300, 100) that is 158.11 of 316.23, and across it 79.06 of 158.11,
// so 50.00 for both. Linear values show two decimals, logarithmic ones four significant digits.
TEST(CalibrationGeometry, FramesAndMeasurementsInEveryOrientation) {
  const double pi = std::acos(-1.0);
  const FrameCase cases[] = {
      {"level",
       {100, 300},
       {400, 300},
       {100, 50},
       {},
       {400, 300},
       {100, 550},
       0.0,
       300.0,
       250.0,
       {{{250, 175}, "250", "425", "50.00", "50.00"},
        {{300, 400}, "300", "200", "66.67", "-40.00"},
        {{100, 300}, "100", "300", "0.00", "0.00"},
        {{400, 300}, "400", "300", "100.00", "0.00"},
        {{100, 50}, "100", "550", "0.00", "100.00"}}},
      {"level, X 10 to 20, Y -5 to 5",
       {100, 300},
       {400, 300},
       {100, 50},
       {"10", "20", "-5", "5"},
       {400, 300},
       {100, 550},
       0.0,
       300.0,
       250.0,
       {{{250, 175}, "250", "425", "15.00", "0.00"}}},
      {"tilted",
       {100, 300},
       {400, 200},
       {50, 150},
       {},
       {400, 400},
       {50, 450},
       0.3217505543966422,
       316.2277660168379,
       158.11388300841895,
       {{{225, 175}, "225", "425", "50.00", "50.00"}}},
      {"X axis pointing left",
       {300, 300},
       {100, 300},
       {300, 100},
       {"0", "10", "0", "5"},
       {100, 300},
       {300, 500},
       -0.0,
       -200.0,
       200.0,
       {{{200, 200}, "200", "400", "5.00", "2.50"}}},
      {"X axis upright",
       {200, 300},
       {200, 100},
       {100, 300},
       {},
       {200, 500},
       {100, 300},
       pi / 2,
       200.0,
       100.0,
       {{{150, 250}, "150", "350", "25.00", "50.00"}}},
      {"point far below the origin's row",
       {100, 100},
       {300, 100},
       {100, 0},
       {},
       {300, 100},
       {100, 200},
       0.0,
       200.0,
       100.0,
       {{{100, 250}, "100", "-50", "0.00", "-150.00"}}},
      {"falling scales",
       {100, 300},
       {400, 300},
       {100, 50},
       {"100", "0", "10", "-10"},
       {400, 300},
       {100, 550},
       0.0,
       300.0,
       250.0,
       {{{250, 175}, "250", "425", "50.00", "0.00"}, {{400, 50}, "400", "550", "0.00", "-10.00"}}},
      {"X maximum equal to X minimum",
       {100, 300},
       {400, 300},
       {100, 50},
       {"7", "7", "0", "100"},
       {400, 300},
       {100, 550},
       0.0,
       300.0,
       250.0,
       {{{250, 175}, "250", "425", "7.00", "50.00"},
        {{-1000, 9000}, "-1000", "-8400", "7.00", "-3480.00"}}},
      // Logarithmic axes: the value at fraction t of an axis is min * (max / min)^t.
      {"level, both axes logarithmic",
       {100, 300},
       {400, 300},
       {100, 50},
       {"1", "1000", "10", "1e5"},
       {400, 300},
       {100, 550},
       0.0,
       300.0,
       250.0,
       {{{250, 175}, "250", "425", "31.62", "1000"},
        {{300, 400}, "300", "200", "100", "0.2512"},
        {{100, 300}, "100", "300", "1", "10"},
        {{400, 50}, "400", "550", "1000", "1e+05"}},
       true,
       true},
      {"tilted, X logarithmic from 1e-5",
       {100, 300},
       {400, 200},
       {50, 150},
       {"1e-5", "1e-3", "0", "100"},
       {400, 400},
       {50, 450},
       0.3217505543966422,
       316.2277660168379,
       158.11388300841895,
       {{{225, 175}, "225", "425", "0.0001", "50.00"}, {{100, 300}, "100", "300", "1e-05", "0.00"}},
       true,
       false},
      {"X axis pointing left, Y logarithmic and falling",
       {300, 300},
       {100, 300},
       {300, 100},
       {"0", "10", "1000", "1"},
       {100, 300},
       {300, 500},
       -0.0,
       -200.0,
       200.0,
       {{{200, 200}, "200", "400", "5.00", "31.62"}},
       false,
       true},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTextCalibration cal;
    TypeAxisValues(cal, c.axes);
    // Set directly, so the check that SetLogarithmicAxis makes on the axis values is bypassed; the
    // texts of these cases are greater than 0 on every logarithmic axis.
    cal.m_bLogX = c.logX;
    cal.m_bLogY = c.logY;
    Calibrate(cal, c.origin, c.xMax, c.yMax);
    EXPECT_EQ(cal.m_ptOrigin, c.origin);
    // The members hold mirrored rows, while the getters below must undo the mirroring and give
    // back the points as they were set.
    EXPECT_EQ(cal.m_ptXMax, c.storedXMax);
    EXPECT_EQ(cal.m_ptYMax, c.storedYMax);
    EXPECT_EQ(cal.GetOriginPoint(), c.origin);
    EXPECT_EQ(cal.GetXMaxPoint(), c.xMax);
    EXPECT_EQ(cal.GetYMaxPoint(), c.yMax);
    // Angle and lengths are compared exactly, so even a reordering of the arithmetic that changes
    // the last bit shows up here.
    EXPECT_EQ(cal.m_dAxisAngle, c.angle);
    // 0.0 == -0.0 is true, so the sign of a zero angle needs its own check.
    EXPECT_EQ(std::signbit(cal.m_dAxisAngle), std::signbit(c.angle));
    EXPECT_EQ(cal.m_dXAxisLength, c.xLength);
    EXPECT_EQ(cal.m_dYAxisLength, c.yLength);
    for (const Measured& m : c.points) {
      cal.MeasurePoint(m.point.x, m.point.y);
      const std::string where = std::to_string(m.point.x) + ", " + std::to_string(m.point.y);
      EXPECT_EQ(cal.m_fields.Text(res::IDC_CURRENT_X), m.currentX) << where;
      EXPECT_EQ(cal.m_fields.Text(res::IDC_CURRENT_Y), m.currentY) << where;
      EXPECT_EQ(cal.m_fields.Text(res::IDC_X_VALUE), m.xValue) << where;
      EXPECT_EQ(cal.m_fields.Text(res::IDC_Y_VALUE), m.yValue) << where;
      // The member and the field it is written to must agree after a measurement.
      EXPECT_EQ(cal.m_strCurrentY, m.currentY) << where;
    }
    EXPECT_TRUE(cal.m_fields.m_notices.empty());
  }
}

// A chart drawn in a picture with known geometry, tilted by `degrees` (anticlockwise on the screen
// for positive), shown stretched in a graph window and calibrated by clicks on the client pixels
// nearest its axis ends. Every value is checked against an independent calculation from the
// picture positions of the pixels clicked (projections onto the clicked axes, with no angle), and
// against the chart's own data within what rounding the clicks to whole client pixels can cost.
struct Vec {
  double x, y;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

// Fractions of the X and Y axes at picture position p for origin o and axis ends a and b.
Vec Fractions(Vec o, Vec a, Vec b, Vec p) {
  const Vec ea = Sub(a, o), d = Sub(p, o);
  return {Dot(d, ea) / Dot(ea, ea), Cross(d, ea) / Cross(Sub(b, o), ea)};
}

TEST(CalibrationGeometry, TiltedChartsAreMeasuredInPicturePixelsInAnyWindow) {
  const double pi = std::acos(-1.0);
  const Vec pictures[] = {{600, 2000}, {831, 642}, {2000, 600}, {300, 300}};
  const Vec windows[] = {{600, 450}, {300, 900}, {1300, 420}};
  const double angles[] = {-10, -3, -0.5, 0, 3, 10};
  double worstRatio = 0;  // the largest error seen, in parts of its bound
  for (const Vec pic : pictures) {
    for (const Vec win : windows) {
      const double dw = win.x - 20, dh = win.y - 20;
      const double sx = pic.x / dw, sy = pic.y / dh;  // picture pixels per client pixel
      // Picture position of client pixel c, and the client pixel nearest picture position p.
      auto toPicture = [&](Point c) { return Vec{(c.x - 9.5) * sx, (c.y - 9.5) * sy}; };
      auto nearest = [&](Vec p) {
        return Point{static_cast<int>(std::lround(p.x / sx + 9.5)),
                     static_cast<int>(std::lround(p.y / sy + 9.5))};
      };
      for (const double degrees : angles) {
        SCOPED_TRACE(testing::Message() << pic.x << " x " << pic.y << " in " << win.x << " x "
                                        << win.y << " at " << degrees << " degrees");
        const double t = degrees * pi / 180;
        const Vec e{std::cos(t), -std::sin(t)}, n{-std::sin(t), -std::cos(t)};  // y downward
        const Vec o{0.15 * pic.x, 0.85 * pic.y};
        const double lx = 0.7 * pic.x, ly = 0.7 * pic.y;
        auto at = [&](double fx, double fy) {
          return Vec{o.x + fx * lx * e.x + fy * ly * n.x, o.y + fx * lx * e.y + fy * ly * n.y};
        };
        CTextCalibration cal;
        cal.m_pictureFrame = {static_cast<int>(pic.x), static_cast<int>(pic.y),
                              static_cast<int>(win.x), static_cast<int>(win.y), 10};
        const Point co = nearest(o), ca = nearest(at(1, 0)), cb = nearest(at(0, 1));
        Calibrate(cal, co, ca, cb);
        const Vec po = toPicture(co), pa = toPicture(ca), pb = toPicture(cb);
        for (double fx = 0; fx <= 1.0; fx += 0.25) {
          for (double fy = 0; fy <= 1.0; fy += 0.25) {
            const Point cp = nearest(at(fx, fy));
            const Vec pp = toPicture(cp);
            const Vec want = Fractions(po, pa, pb, pp);
            double x = 0, y = 0;
            cal.GetAxisMapping().ValuesAt(ClientToPicture(cal.m_pictureFrame, cp.x, cp.y), x, y);
            ASSERT_NEAR(x, 100 * want.x, 1e-9);
            ASSERT_NEAR(y, 100 * want.y, 1e-9);
            cal.MeasurePoint(cp.x, cp.y);
            EXPECT_NEAR(std::stod(cal.m_strXValue), 100 * want.x, 0.005 + 1e-9);
            EXPECT_NEAR(std::stod(cal.m_strYValue), 100 * want.y, 0.005 + 1e-9);
            // Against the data: each of the four clicks lies up to half a client pixel off in
            // x and y; to first order the value moves by the sum of those moves' effects.
            const Vec truth[4] = {o, at(1, 0), at(0, 1), at(fx, fy)};
            Vec bound{0, 0};
            for (int k = 0; k < 4; ++k) {
              for (int axis = 0; axis < 2; ++axis) {
                Vec moved[4] = {truth[0], truth[1], truth[2], truth[3]};
                const double h = 1e-3 * (axis == 0 ? sx : sy);
                (axis == 0 ? moved[k].x : moved[k].y) += h;
                const Vec f0 = Fractions(truth[0], truth[1], truth[2], truth[3]);
                const Vec f1 = Fractions(moved[0], moved[1], moved[2], moved[3]);
                const double step = 0.5 * (axis == 0 ? sx : sy) / h;
                bound.x += std::abs(f1.x - f0.x) * step;
                bound.y += std::abs(f1.y - f0.y) * step;
              }
            }
            const double bx = 100 * bound.x * 1.01 + 1e-9, by = 100 * bound.y * 1.01 + 1e-9;
            EXPECT_LE(std::abs(x - 100 * fx), bx) << fx << ", " << fy;
            EXPECT_LE(std::abs(y - 100 * fy), by) << fx << ", " << fy;
            worstRatio =
                std::max({worstRatio, std::abs(x - 100 * fx) / bx, std::abs(y - 100 * fy) / by});
          }
        }
      }
    }
  }
  RecordProperty("worst_error_of_bound", std::to_string(worstRatio));
}

// Without a usable frame the divisions go through and their IEEE results are shown. An X maximum
// on the origin gives no direction, so both values are nan. A Y maximum on the X axis gives a Y
// length of 0: a point above the axis divides to inf, one below to -inf, and one on it is 0 / 0,
// nan, while X still reads 50.00.
TEST(CalibrationGeometry, DegenerateCalibrationsShowNonFiniteValues) {
  struct Case {
    const char* name;
    Point origin, xMax, yMax, point;
    const char* xValue;
    const char* yValue;
  } cases[] = {
      {"X maximum on the origin", {100, 300}, {100, 300}, {100, 50}, {250, 175}, "nan", "nan"},
      {"Y maximum on the X axis, above it",
       {100, 300},
       {400, 300},
       {200, 300},
       {250, 175},
       "50.00",
       "inf"},
      {"Y maximum on the X axis, below it",
       {100, 300},
       {400, 300},
       {200, 300},
       {250, 400},
       "50.00",
       "-inf"},
      {"Y maximum on the X axis, on it",
       {100, 300},
       {400, 300},
       {200, 300},
       {250, 300},
       "50.00",
       "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextCalibration cal;
    // No axis values are typed here, so the ones a new calibration starts with apply, 0 to 100.
    Calibrate(cal, c.origin, c.xMax, c.yMax);
    cal.MeasurePoint(c.point.x, c.point.y);
    EXPECT_EQ(cal.m_strXValue, c.xValue);
    EXPECT_EQ(cal.m_strYValue, c.yValue);
  }
  CTextCalibration cal;
  // 1e999 is beyond the largest double and is taken as infinity instead of being refused; the edit
  // is then rewritten as "inf".
  TypeAxisValues(cal, {"0", "1e999", "0", "100"});
  Calibrate(cal, {100, 300}, {400, 300}, {100, 50});
  cal.MeasurePoint(250, 175);
  EXPECT_EQ(cal.m_strXValue, "inf");
  EXPECT_EQ(cal.m_fields.Text(res::IDC_XMAX), "inf");
}

// "%.2f" of a finite value ("-12.34", the 309 digits of a huge one), or the C library's words
// for the others; nothing else (no "-nan", no cut-off buffer, no exponent).
bool IsReadOut(const std::string& s) {
  if (s.empty()) return false;
  if (s == "inf" || s == "-inf" || s == "nan") return true;
  // The shortest number is "0.00", four characters without the sign. That minimum also keeps the
  // index size - 3 in range. For "-12.34" the point is expected at index 3.
  const std::size_t digits = s.size() - (s[0] == '-' ? 1 : 0);
  if (digits < 4 || s[s.size() - 3] != '.') return false;
  // Starts after a leading minus, so a second one fails, as does any letter of an exponent.
  for (std::size_t i = s[0] == '-' ? 1 : 0; i < s.size(); ++i)
    if (i != s.size() - 3 && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

// Axis values at and beyond the ends of the doubles, and calibrations that leave no frame:
// the read-outs show what the arithmetic gives, in well-formed text, and so do the edits.
TEST(CalibrationGeometry, ExtremeAxisValuesAndCollinearPointsGiveWellFormedReadOuts) {
  const Point origin{100, 300}, xMax{400, 300}, yMax{100, 50};
  // With both fractions at one half, each linear value is min + 0.5 * (max - min), which makes the
  // expected texts below easy to derive.
  const Point middle{250, 175};  // halfway along both axes
  // The nan cases follow from that formula: from -inf to inf it adds infinity to -infinity, and
  // with both ends inf the difference itself is nan. From -1e308 to 1e308 the difference 2e308
  // overflows, so the midpoint reads inf although 0 lies between them. Half of -1e-300 rounds to
  // zero but keeps its sign, "-0.00".
  struct Case {
    const char* name;
    AxisTexts axes;
    Point origin, xMax, yMax, point;
    const char* xValue;  // nullptr: only checked to be well-formed
    const char* yValue;
  } cases[] = {
      {"infinite X maximum", {"0", "inf", "0", "100"}, origin, xMax, yMax, middle, "inf", "50.00"},
      {"infinite X maximum, at the origin: 0 times infinity",
       {"0", "inf", "0", "100"},
       origin,
       xMax,
       yMax,
       origin,
       "nan",
       "0.00"},
      {"X from minus to plus infinity",
       {"-inf", "inf"},
       origin,
       xMax,
       yMax,
       middle,
       "nan",
       "50.00"},
      {"negative infinite X maximum", {"0", "-inf"}, origin, xMax, yMax, middle, "-inf", "50.00"},
      {"both X values infinite", {"inf", "inf"}, origin, xMax, yMax, middle, "nan", "50.00"},
      {"NaN Y minimum", {"0", "100", "nan", "100"}, origin, xMax, yMax, middle, "50.00", "nan"},
      {"negative NaN Y maximum",
       {"0", "100", "0", "-nan"},
       origin,
       xMax,
       yMax,
       middle,
       "50.00",
       "nan"},
      {"finite X values whose difference overflows",
       {"-1e308", "1e308"},
       origin,
       xMax,
       yMax,
       middle,
       "inf",
       "50.00"},
      {"huge X maximum: all 300 digits",
       {"0", "1e300"},
       origin,
       xMax,
       yMax,
       middle,
       nullptr,
       "50.00"},
      {"tiny X maximum", {"0", "1e-300"}, origin, xMax, yMax, middle, "0.00", "50.00"},
      {"tiny negative X maximum", {"0", "-1e-300"}, origin, xMax, yMax, middle, "-0.00", "50.00"},
      {"all three points on one pixel", {}, origin, origin, origin, middle, "nan", "nan"},
      // The tilted frame's Y length is not quite 0 (cos and sin of atan(1) differ in their last
      // bit): a huge finite value, not an infinite one.
      {"three points on a tilted line",
       {},
       origin,
       {200, 200},
       {300, 100},
       middle,
       "137.50",
       "-62197770239509448.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextCalibration cal;
    TypeAxisValues(cal, c.axes);
    Calibrate(cal, c.origin, c.xMax, c.yMax);
    cal.MeasurePoint(c.point.x, c.point.y);
    // Infinities and NaNs are accepted as typed numbers on a linear axis, so no notice may appear.
    EXPECT_TRUE(cal.m_fields.m_notices.empty());
    if (c.xValue) {
      EXPECT_EQ(cal.m_strXValue, c.xValue);
    }
    if (c.yValue) {
      EXPECT_EQ(cal.m_strYValue, c.yValue);
    }
    // Checked for every case, including those whose exact text is left open by nullptr.
    for (int id : {res::IDC_X_VALUE, res::IDC_Y_VALUE})
      EXPECT_TRUE(IsReadOut(cal.m_fields.Text(id))) << cal.m_fields.Text(id);
    // The measurement has rewritten the edits from the members. Each text must be readable again,
    // or the next measurement would refuse what the program itself wrote; the number read is not
    // compared.
    for (int id : {res::IDC_XMIN, res::IDC_XMAX, res::IDC_YMIN, res::IDC_YMAX}) {
      double back = 0.0;
      EXPECT_TRUE(ReadAxisNumber(cal.m_fields.Text(id), back)) << cal.m_fields.Text(id);
    }
  }
  CTextCalibration cal;
  TypeAxisValues(cal, {"0", "1e300"});
  Calibrate(cal, origin, xMax, yMax);
  cal.MeasurePoint(middle.x, middle.y);
  // Half of 1e300 is 5e299, which has 300 digits before the point, then the point and two
  // decimals. Only the leading digits are compared, because a double can't hold 5e299 exactly and
  // the printed tail shows the difference.
  EXPECT_EQ(cal.m_strXValue.size(), 300u + 3u);
  EXPECT_EQ(cal.m_strXValue.substr(0, 3), "500");
  // An edit uses the short form with an exponent, unlike the read-out.
  EXPECT_EQ(cal.m_fields.Text(res::IDC_XMAX), "1e+300");
}

// Mirroring doubles the origin's row, so 2 * INT_MAX - INT_MIN is 6442450942, about three times
// what an int holds. Computed in int this would be undefined behaviour, so the result has to be
// clamped to INT_MAX.
TEST(CalibrationGeometry, ExtremeCoordinatesSaturateInsteadOfOverflowing) {
  CTextCalibration cal;
  Calibrate(cal, {0, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN});
  EXPECT_EQ(cal.m_ptXMax.y, INT_MAX);  // 2 * INT_MAX - INT_MIN saturates
  cal.MeasurePoint(INT_MIN, INT_MIN);
  // Only the row is mirrored and clamped; x stays at INT_MIN as given.
  EXPECT_EQ(cal.m_ptCurrent, (Point{INT_MIN, INT_MAX}));
  EXPECT_EQ(cal.m_strCurrentY, "2147483647");
}

// Records the order and kind of every exchange.
class RecordingExchange : public IDataExchange {
 public:
  // Records the control before answering, so a refused one is the last entry in ids.
  bool Double(int nID, double&, AxisRule) override {
    ids.push_back(nID);
    kinds += 'd';
    return nID != refuse;
  }
  void Text(int nID, std::string&) override {
    ids.push_back(nID);
    kinds += 's';
  }
  // The control whose number is refused. The 0 matches none of the exchanged controls, so by
  // default each is accepted.
  int refuse = 0;
  std::vector<int> ids;
  std::string kinds;
};

TEST(FieldExchange, WalksTheSixteenControlsInOrderAndStopsAtARefusal) {
  CTextCalibration cal;
  RecordingExchange all;
  EXPECT_TRUE(cal.ExchangeFields(all));
  // The first comparison ties the walk to kExchangeOrder, the second ties the order to fixed
  // numbers. A change made to both the table and the walk still fails until the list here is
  // changed as well.
  EXPECT_EQ(all.ids, std::vector<int>(std::begin(kExchangeOrder), std::end(kExchangeOrder)));
  EXPECT_EQ(all.ids, (std::vector<int>{1002, 1004, 1014, 1003, 1005, 1015, 1017, 1018, 1006, 1007,
                                       1008, 1009, 1011, 1010, 1012, 1013}));
  // One letter per control: the X maximum and minimum as numbers, the X value as text, the Y
  // maximum and minimum as numbers, then texts alone.
  EXPECT_EQ(all.kinds, "ddsddsssssssssss");

  RecordingExchange stopped;
  stopped.refuse = res::IDC_YMAX;
  EXPECT_FALSE(cal.ExchangeFields(stopped));
  // The Y maximum is fourth in the order; nothing after it may be touched.
  EXPECT_EQ(stopped.ids, (std::vector<int>{1002, 1004, 1014, 1003}));
}

// Fields are read in exchange order up to the refused one. Members before it take their new
// values; it and the later ones keep the initial 0, 100 or empty text. The X value text is read
// between the X and the Y numbers, so it tells which pair stopped the walk: still "" when an X
// number is refused, "typed" when a Y number is.
TEST(FieldExchange, RefusedAxisTextKeepsItAndLaterValuesAndNotifiesOnce) {
  struct Case {
    int refused;
    // The members as they stand afterwards: X max, X min, Y max, Y min, X value text.
    double xMax, xMin, yMax, yMin;
    const char* xValue;
  } cases[] = {
      {res::IDC_XMAX, 100, 0, 100, 0, ""},
      {res::IDC_XMIN, 1, 0, 100, 0, ""},
      {res::IDC_YMAX, 1, 2, 100, 0, "typed"},
      {res::IDC_YMIN, 1, 2, 3, 0, "typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    CTextCalibration cal;
    // X runs from 2 to 1 and Y from 4 to 3: four different numbers, none equal to an initial
    // value, so a member that was read can't be mistaken for one that was kept.
    TypeAxisValues(cal, {"2", "1", "4", "3"});
    cal.m_fields.SetText(res::IDC_X_VALUE, "typed");
    // Typed last, over one of the four numbers. Digits at the start are not enough: the whole text
    // must be a number.
    cal.m_fields.SetText(c.refused, "12abc");
    EXPECT_FALSE(cal.UpdateData(true));
    EXPECT_EQ(cal.m_dXMax, c.xMax);
    EXPECT_EQ(cal.m_dXMin, c.xMin);
    EXPECT_EQ(cal.m_dYMax, c.yMax);
    EXPECT_EQ(cal.m_dYMin, c.yMin);
    EXPECT_EQ(cal.m_strXValue, c.xValue);
    ASSERT_EQ(cal.m_fields.m_notices.size(), 1u);
    EXPECT_EQ(cal.m_fields.m_notices[0].text, "Please enter a number.");
    EXPECT_EQ(cal.m_fields.m_notices[0].caption, "Plotmeter");
    // The notice names the refused control, and the focus moves to it so that the text can be
    // corrected.
    EXPECT_EQ(cal.m_fields.m_notices[0].nFocusID, c.refused);
    EXPECT_EQ(cal.m_fields.m_nFocusID, c.refused);
    EXPECT_EQ(cal.m_fields.Text(c.refused), "12abc");  // stays until the next write
  }
}

TEST(FieldExchange, MeasurementGoesOnAfterARefusalAndWritesThePreviousValueBack) {
  CTextCalibration cal;
  Calibrate(cal, {100, 300}, {400, 300}, {100, 50});
  // Typed after the frame is computed, which still works because the axis values are read at each
  // measurement and are no part of the frame.
  TypeAxisValues(cal, {"abc", "200", "0", "10"});
  cal.MeasurePoint(250, 175);
  EXPECT_EQ(cal.m_fields.m_notices.size(), 1u);
  // X maximum was read before X minimum refused; the Y values were not read at all.
  EXPECT_EQ(cal.m_strXValue, "100.00");
  // Y keeps its old range of 0 to 100, so halfway up is 50.00 and not the 5.00 that the typed
  // maximum of 10 would give.
  EXPECT_EQ(cal.m_strYValue, "50.00");
  // Writing back sets the edits from the members: "abc" becomes the kept 0, and the valid but
  // unread "10" of the Y maximum is replaced by 100.
  EXPECT_EQ(cal.m_fields.Text(res::IDC_XMIN), "0");
  EXPECT_EQ(cal.m_fields.Text(res::IDC_XMAX), "200");
  EXPECT_EQ(cal.m_fields.Text(res::IDC_YMAX), "100");
}

}  // namespace
}  // namespace plotmeter

namespace plotmeter {
namespace {

TEST(LogarithmicAxes, ValuesMatchAnIndependentCalculation) {
  // On a tilted frame, X from 0.02 to 5e4 and Y falling from 1e3 to 1e-6: every point's values
  // against exp(log min + t * (log max - log min)) with t its fraction of the axis, computed here
  // from the points' projections by hand.
  CTextCalibration cal;
  TypeAxisValues(cal, {"0.02", "5e4", "1e3", "1e-6"});
  cal.m_bLogX = cal.m_bLogY = true;
  Calibrate(cal, {100, 300}, {400, 200}, {50, 150});
  ASSERT_TRUE(cal.UpdateData(true));
  const AxisMapping m = cal.GetAxisMapping();
  const double len = std::sqrt(300.0 * 300.0 + 100.0 * 100.0);  // the X axis, (300, 100) up
  const double ex = 300.0 / len, ey = 100.0 / len;              // its direction
  const double yLen = 150.0 * ex - (-50.0) * ey;                // the Y maximum's distance from it
  for (int x = -50; x <= 650; x += 70) {
    for (int y = 0; y <= 500; y += 50) {
      const double dx = x - 100, dy = 300 - y;
      const double tx = (dx * ex + dy * ey) / len;
      const double ty = (dy * ex - dx * ey) / yLen;
      const double want_x = std::exp(std::log(0.02) + tx * (std::log(5e4) - std::log(0.02)));
      const double want_y = std::exp(std::log(1e3) + ty * (std::log(1e-6) - std::log(1e3)));
      double got_x = 0, got_y = 0;
      m.ValuesAt({double(x), double(y)}, got_x, got_y);
      EXPECT_NEAR(got_x / want_x, 1.0, 1e-12) << x << ", " << y;
      EXPECT_NEAR(got_y / want_y, 1.0, 1e-12) << x << ", " << y;
    }
  }
}

TEST(LogarithmicAxes, TurningAnAxisLogarithmicNeedsValuesGreaterThanZero) {
  CTextCalibration cal;
  // X 0 to 100, with a Y text typed but not yet read: the axis turns logarithmic all the same,
  // after the notice, and its minimum becomes a hundredth of its maximum, shown in its edit; the
  // typed Y text is kept.
  cal.m_fields.SetText(res::IDC_YMAX, "50");
  EXPECT_FALSE(cal.SetLogarithmicAxis(true, true));
  EXPECT_TRUE(cal.m_bLogX);
  ASSERT_EQ(cal.m_fields.m_notices.size(), 1u);
  EXPECT_EQ(cal.m_fields.m_notices[0].text,
            "Please enter a number greater than 0 for a logarithmic axis.");
  EXPECT_EQ(cal.m_fields.m_notices[0].caption, "Plotmeter");
  EXPECT_EQ(cal.m_fields.m_notices[0].nFocusID, res::IDC_XMIN);
  EXPECT_EQ(cal.m_dXMin, 1.0);
  EXPECT_EQ(cal.m_fields.Text(res::IDC_XMIN), "1");
  EXPECT_EQ(cal.m_dYMax, 50.0);
  EXPECT_EQ(cal.m_fields.Text(res::IDC_YMAX), "50");
  cal.m_fields.SetText(res::IDC_YMAX, "100");
  // The values that give way, as each combination asks.
  struct Range {
    double min, max, wantMin, wantMax;
  } ranges[] = {{0, 100, 1, 100},           {-3, 0.5, 0.005, 0.5}, {2, 0, 2, 200},
                {-1, -1, 1, 100},           {NAN, 10, 0.1, 10},    {3, 7, 3, 7},
                {0, 1e-322, 1e-322, 1e-322}};
  for (const Range& r : ranges) {
    double lo = r.min, hi = r.max;
    ProposeLogarithmicRange(lo, hi);
    EXPECT_EQ(lo, r.wantMin) << r.min << " to " << r.max;
    EXPECT_EQ(hi, r.wantMax) << r.min << " to " << r.max;
  }
  // Y 1 to 100, typed but not yet read: taken.
  cal.m_fields.SetText(res::IDC_YMIN, "1");
  EXPECT_TRUE(cal.SetLogarithmicAxis(false, true));
  EXPECT_TRUE(cal.m_bLogY);
  EXPECT_EQ(cal.m_dYMin, 1.0);
  // On it, zero, a negative number and a non-number are refused, each with its notice; the value
  // stays.
  struct Case {
    const char* text;
    const char* notice;
  } cases[] = {{"0", "Please enter a number greater than 0 for a logarithmic axis."},
               {"-5", "Please enter a number greater than 0 for a logarithmic axis."},
               {"nan", "Please enter a number greater than 0 for a logarithmic axis."},
               {"abc", "Please enter a number."}};
  for (const Case& c : cases) {
    cal.m_fields.m_notices.clear();
    cal.m_fields.SetText(res::IDC_YMIN, c.text);
    cal.OnKillFocusAxisValue();
    ASSERT_EQ(cal.m_fields.m_notices.size(), 1u) << c.text;
    EXPECT_EQ(cal.m_fields.m_notices[0].text, c.notice);
    EXPECT_EQ(cal.m_dYMin, 1.0);
  }
  // Linear again, anything goes; a new picture starts a logarithmic axis at 1.
  EXPECT_TRUE(cal.SetLogarithmicAxis(false, false));
  cal.m_fields.SetText(res::IDC_YMIN, "-5");
  cal.OnKillFocusAxisValue();
  EXPECT_EQ(cal.m_dYMin, -5.0);
  cal.ResetAxisValues();
  EXPECT_EQ(cal.m_dXMin, 1.0);
  EXPECT_EQ(cal.m_dXMax, 100.0);
  EXPECT_EQ(cal.m_dYMin, 0.0);
}

TEST(LogarithmicAxes, TurningAnAxisWhileMeasuringMeasuresThePointAgain) {
  CTextCalibration cal;
  TypeAxisValues(cal, {"1", "1000", "0", "100"});
  Calibrate(cal, {100, 300}, {400, 300}, {100, 50});
  cal.m_nStep = 4;
  cal.MeasurePoint(250, 175);
  // Linear, halfway from 1 to 1000 is 1 + 0.5 * 999 = 500.50; logarithmic, it is the square root
  // of 1000, 31.62.
  EXPECT_EQ(cal.m_strXValue, "500.50");
  ASSERT_TRUE(cal.SetLogarithmicAxis(true, true));
  // MeasurePoint is not called again: the switch itself must recompute the value from the
  // remembered point, whose position stays 250.
  EXPECT_EQ(cal.m_fields.Text(res::IDC_X_VALUE), "31.62");
  EXPECT_EQ(cal.m_fields.Text(res::IDC_CURRENT_X), "250");
  ASSERT_TRUE(cal.SetLogarithmicAxis(true, false));
  // Switching back restores the first text, so neither the point nor the axis values were changed
  // by the round trip.
  EXPECT_EQ(cal.m_fields.Text(res::IDC_X_VALUE), "500.50");
}

}  // namespace
}  // namespace plotmeter
