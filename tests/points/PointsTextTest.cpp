/*
 * Checks the text that points are exported as, and the CSV reader that takes it back. Rows of
 * awkward numbers are written and read again, and the doubles are compared by their bytes, also
 * under a locale with another decimal sign. A table of small texts then marks the line between
 * accepted and refused CSV, and a last test follows rows from a point list through ExportRows.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

#include "PointsText.h"

namespace plotmeter {
namespace {

bool SameDouble(double a, double b) {
  // Comparing bytes tells -0.0 from 0.0, which == would not. NaN is handled first because any NaN
  // counts as the same, whatever its bits.
  return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

// The first three rows are finite and serve the literal text comparisons. The rest are the hard
// cases for a round trip: negative zero, the largest and smallest doubles, infinities and NaN.
const std::vector<ExportRow> kRows = {
    {120, 82, 50.0, 35.0},
    {-3, 400, 0.1, -1e-5},
    {7, 8, 1.0 / 3.0, 123.4},
    {0, 0, -0.0, DBL_MAX},
    {1, 2, DBL_TRUE_MIN, std::numeric_limits<double>::infinity()},
    {3, 4, -std::numeric_limits<double>::infinity(), std::nan("")},
};

TEST(PointsText, ClipboardAndCsvTexts) {
  const std::vector<ExportRow> rows(kRows.begin(), kRows.begin() + 3);
  EXPECT_EQ(PointsClipboardText(rows),
            "x\ty\tX\tY\n"
            "120\t82\t50\t35\n"
            "-3\t400\t0.1\t-1e-05\n"
            "7\t8\t0.3333333333333333\t123.4\n");
  EXPECT_EQ(PointsCsvText(rows),
            "x,y,X,Y\r\n"
            "120,82,50,35\r\n"
            "-3,400,0.1,-1e-05\r\n"
            "7,8,0.3333333333333333,123.4\r\n");
  EXPECT_EQ(PointsCsvText({}), "x,y,X,Y\r\n");
}

TEST(PointsText, CsvReadsBackToTheSameDoublesInAnyLocale) {
  // A locale with a decimal comma, where the system has one, changes nothing.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // Where the system lacks this locale the call returns null and leaves the current one in place,
  // so the round trip still runs.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const std::string text = PointsCsvText(kRows);
  std::vector<ExportRow> back;
  std::string error;
  ASSERT_TRUE(ReadPointsCsv(text, back, error)) << error;
  std::setlocale(LC_ALL, before.c_str());
  ASSERT_EQ(back.size(), kRows.size());
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].x, kRows[i].x);
    EXPECT_EQ(back[i].y, kRows[i].y);
    EXPECT_TRUE(SameDouble(back[i].xValue, kRows[i].xValue)) << back[i].xValue;
    EXPECT_TRUE(SameDouble(back[i].yValue, kRows[i].yValue)) << back[i].yValue;
  }
}

TEST(PointsText, CsvReaderTakesWhatRfc4180AllowsAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    std::size_t rows;
  } cases[] = {
      {"x,y,X,Y\r\n", true, 0},
      {"x,y,X,Y", true, 0},
      {"x,y,X,Y\n1,2,3.5,4\n", true, 1},
      {"\"x\",\"y\",\"X\",\"Y\"\r\n\"1\",2,\"3.5\",4", true, 1},
      {"", false, 0},
      {"a,b,c,d\r\n", false, 0},
      {"x,y,X,Y\r\n1,2,3\r\n", false, 0},
      {"x,y,X,Y\r\n1,2,3,4,5\r\n", false, 0},
      {"x,y,X,Y\r\n1.5,2,3,4\r\n", false, 0},
      {"x,y,X,Y\r\n1,2,3,4x\r\n", false, 0},
      {"x,y,X,Y\r\n1,2,,4\r\n", false, 0},
      {"x,y,X,Y\r\n1,2,3,\r\n", false, 0},
      {"x,y,X,Y\r\n1,2,3,4\r", false, 0},
      {"x,y,X,Y\r\n\"1,2,3,4\r\n", false, 0},
      {"x,y,X,Y\r\n\"1\"2,2,3,4\r\n", false, 0},
      {"x,y,X,Y\r\n1\"2,2,3,4\r\n", false, 0},
      {"x,y,X,Y\r\n1,2,3,4\r\n\r\n", false, 0},
      {"x,y,X,Y\r\n1,2, 3,4\r\n", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ExportRow> rows;
    std::string error;
    EXPECT_EQ(ReadPointsCsv(c.text, rows, error), c.ok);
    // A refused text gives no rows at all, even when its first record is good, as in the case that
    // ends with a blank line.
    EXPECT_EQ(rows.size(), c.rows);
    EXPECT_EQ(error.empty(), c.ok);
  }
}

TEST(PointsText, ExportRowsTakeTheSelectionInItsOrderOrEveryRow) {
  CPointList list;
  const PictureFrame frame{300, 200, 620, 420, 10};
  AxisMapping m;
  // One axis unit per picture pixel, while the frame shows each picture pixel as two client
  // pixels.
  m.xAxisLength = m.yAxisLength = 100.0;
  for (int x : {20, 40, 60}) list.Add(frame, x, 30, m);
  const std::vector<ExportRow> all = ExportRows(list, {});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].x, 15);
  EXPECT_EQ(all[1].y, 10);
  // Measured at their picture positions: client x 40 is picture x 15.25.
  EXPECT_EQ(all[1].xValue, 15.25);
  // Client y 30 is picture y (30 - 10 + 0.5) / 2 = 10.25, and Y grows upwards from an origin at
  // the top, hence the minus. Quarters are exact in binary, so plain equality works.
  EXPECT_EQ(all[1].yValue, -10.25);
  // Row 2 comes first because the selection's order is kept: client x 60 is picture x 25.25 and
  // client x 20 is 5.25.
  const std::vector<ExportRow> some = ExportRows(list, {2, 0});
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0].xValue, 25.25);
  EXPECT_EQ(some[1].xValue, 5.25);
}

}  // namespace
}  // namespace plotmeter
