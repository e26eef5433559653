#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PointList.h"
#include "TextFieldExchange.h"

namespace plotmeter {
namespace {

// A 300 x 200 picture stretched over a 620 x 420 client area: 2 client pixels per picture pixel.
constexpr PictureFrame kFrame{300, 200, 620, 420, 10};

// The level calibration on kFrame's picture: origin (100, 300), X maximum (400, 300), Y maximum
// (100, 50), axes 0 to 100.
AxisMapping LevelMapping() {
  CTextCalibration cal;
  cal.m_pictureFrame = kFrame;
  cal.SetOrigin(100, 300);
  cal.SetXMaxPoint(400, 300);
  cal.SetYMaxPoint(100, 50);
  cal.ComputeAxisFrame();
  return cal.GetAxisMapping();
}

std::vector<double> XValues(const CPointList& list) {
  std::vector<double> v;
  for (const PointRow& r : list.Rows()) v.push_back(r.xValue);
  return v;
}

TEST(PictureFrame, ClientPixelsMapOntoPictureAndBack) {
  struct Case {
    PictureFrame frame;
    int x, y;
    double px, py;
    std::int64_t pixelX, pixelY;
  } cases[] = {
      {kFrame, 10, 10, 0.25, 0.25, 0, 0},            // the picture's first client pixel
      {kFrame, 609, 409, 299.75, 199.75, 299, 199},  // its last
      {kFrame, 629, 429, 309.75, 209.75, 309, 209},  // in the margin after it: still placed
      {kFrame, 310, 210, 150.25, 100.25, 150, 100},
      {{300, 200, 320, 220, 10}, 15, 25, 5.5, 15.5, 5, 15},    // one to one
      {{600, 400, 320, 220, 10}, 15, 25, 11.0, 31.0, 11, 31},  // shrunk by half
      {kFrame, 0, 5, -4.75, -2.25, -5, -3},                    // in the margin: before the picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    ASSERT_TRUE(c.frame.HasPicture());
    const PicturePosition p = ClientToPicture(c.frame, c.x, c.y);
    EXPECT_DOUBLE_EQ(p.x, c.px);
    EXPECT_DOUBLE_EQ(p.y, c.py);
    PointRow row;
    row.position = p;
    EXPECT_EQ(row.PixelX(), c.pixelX);
    EXPECT_EQ(row.PixelY(), c.pixelY);
    double x = 0, y = 0;
    PictureToClient(c.frame, p, x, y);
    EXPECT_NEAR(x, c.x, 1e-9);
    EXPECT_NEAR(y, c.y, 1e-9);
  }
  EXPECT_FALSE((PictureFrame{0, 0, 620, 420, 10}.HasPicture()));
  EXPECT_FALSE((PictureFrame{300, 200, 20, 420, 10}.HasPicture()));
}

TEST(PointList, AddMeasuresAndNeedsAPicture) {
  CPointList list;
  EXPECT_FALSE(list.Add({0, 0, 620, 420, 10}, 250, 175, LevelMapping()));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.CanUndo());
  ASSERT_TRUE(list.Add(kFrame, 250, 175, LevelMapping()));
  ASSERT_EQ(list.Size(), 1u);
  EXPECT_EQ(list.Row(0).xValue, 50.0);
  EXPECT_EQ(list.Row(0).yValue, 50.0);
  EXPECT_EQ(list.Row(0).clientX, 250);
  EXPECT_FALSE(list.Row(0).bExported);
}

TEST(PointList, RemoveUndoAndRedoRestoreTheListAsItWas) {
  CPointList list;
  const AxisMapping m = LevelMapping();
  for (int i = 0; i < 6; ++i) list.Add(kFrame, 100 + 30 * i, 175, m);
  const std::vector<double> all = XValues(list);  // 0, 10, ..., 50

  EXPECT_EQ(list.Remove({4, 1, 4, 99}), 2u);  // repeats and rows past the end ignored
  EXPECT_EQ(XValues(list), (std::vector<double>{0, 20, 30, 50}));
  EXPECT_EQ(list.Remove({}), 0u);
  ASSERT_TRUE(list.Undo());
  EXPECT_EQ(XValues(list), all);
  ASSERT_TRUE(list.Redo());
  EXPECT_EQ(XValues(list), (std::vector<double>{0, 20, 30, 50}));
  EXPECT_FALSE(list.Redo());
  ASSERT_TRUE(list.Undo());  // the removal
  ASSERT_TRUE(list.Undo());  // the sixth add
  EXPECT_EQ(XValues(list), (std::vector<double>{0, 10, 20, 30, 40}));
  // A new change ends what could be redone.
  list.Add(kFrame, 400, 175, m);
  EXPECT_FALSE(list.CanRedo());
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(list.Undo());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.Undo());

  list.Add(kFrame, 100, 175, m);
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.CanUndo());
  EXPECT_FALSE(list.IsFollowing());
}

TEST(PointList, RowsFollowTheCalibrationOnlyWhileFollowing) {
  CPointList list;
  AxisMapping m = LevelMapping();
  list.Add(kFrame, 250, 175, m);
  list.Add(kFrame, 400, 50, m);
  EXPECT_TRUE(list.Follow(m));
  EXPECT_FALSE(list.Follow(m));  // nothing changed: nothing measured

  m.xMax = 10.0;  // an axis edit
  EXPECT_TRUE(list.Follow(m));
  EXPECT_EQ(XValues(list), (std::vector<double>{5.0, 10.0}));

  // Out of the measuring step, rows keep their values, also rows that come back by an undo.
  list.Hold();
  list.Remove({0});
  m.xMax = 1000.0;
  ASSERT_TRUE(list.Undo());
  EXPECT_EQ(XValues(list), (std::vector<double>{5.0, 10.0}));
  // Back in it, every row is measured again, and rows that come back follow at once.
  EXPECT_TRUE(list.Follow(m));
  EXPECT_EQ(XValues(list), (std::vector<double>{500.0, 1000.0}));
  list.Remove({1});
  m.xMax = 100.0;
  list.Follow(m);
  ASSERT_TRUE(list.Undo());
  EXPECT_EQ(XValues(list), (std::vector<double>{50.0, 100.0}));
}

TEST(PointList, RowsKeepTheirPicturePixelsInAResizedWindow) {
  CPointList list;
  list.Add(kFrame, 250, 175, LevelMapping());
  // The window at 1.5 times the size: 920 x 620, 3 client pixels per picture pixel. Calibrated
  // anew on the same chart (its points clicked on the nearest client pixels), the point reads
  // the same values within a pixel's worth.
  const PictureFrame bigger{300, 200, 920, 620, 10};
  CTextCalibration cal;
  cal.m_pictureFrame = bigger;
  auto scaled = [&](int x, int y) {
    double cx = 0, cy = 0;
    PictureToClient(bigger, ClientToPicture(kFrame, x, y), cx, cy);
    return Point{static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))};
  };
  const Point o = scaled(100, 300), xm = scaled(400, 300), ym = scaled(100, 50);
  cal.SetOrigin(o.x, o.y);
  cal.SetXMaxPoint(xm.x, xm.y);
  cal.SetYMaxPoint(ym.x, ym.y);
  cal.ComputeAxisFrame();
  list.Follow(cal.GetAxisMapping());
  EXPECT_EQ(list.Row(0).PixelX(), 120);
  EXPECT_EQ(list.Row(0).PixelY(), 82);
  EXPECT_NEAR(list.Row(0).xValue, 50.0, 100.0 / 450);
  EXPECT_NEAR(list.Row(0).yValue, 50.0, 100.0 / 375);
  // Taken in this size, it is measured at the very client point it was taken at.
  EXPECT_EQ(list.Row(0).clientX, 250);
}

TEST(PointList, ExportMarksCountTheRowsNotYetCopiedOrSaved) {
  CPointList list;
  for (int i = 0; i < 4; ++i) list.Add(kFrame, 100 + i, 175, LevelMapping());
  EXPECT_EQ(list.UnexportedCount(), 4u);
  list.MarkExported({1, 3});
  EXPECT_EQ(list.UnexportedCount(), 2u);
  list.Remove({1});
  EXPECT_EQ(list.UnexportedCount(), 2u);
  list.Undo();  // the row comes back copied
  EXPECT_EQ(list.UnexportedCount(), 2u);
  list.MarkExported({});
  EXPECT_EQ(list.UnexportedCount(), 0u);
}

TEST(PointList, PositionsAddedTogetherAreOneChange) {
  CPointList list;
  const AxisMapping m = LevelMapping();
  list.Add(kFrame, 250, 175, m);
  // The origin, the middle of the X axis and the X maximum's column near the top, in picture
  // pixels (2 client pixels each, after the margin).
  const std::vector<PicturePosition> positions{{45.25, 145.25}, {120.25, 145.25}, {195.25, 20.25}};
  EXPECT_EQ(list.AddPositions({0, 0, 620, 420, 10}, positions, m), 0u);  // no picture
  EXPECT_EQ(list.AddPositions(kFrame, {}, m), 0u);
  ASSERT_EQ(list.AddPositions(kFrame, positions, m), 3u);
  EXPECT_EQ(XValues(list), (std::vector<double>{50, 0, 50, 100}));
  EXPECT_EQ(list.Row(3).yValue, 100.0);
  EXPECT_EQ(list.Row(1).clientX, 100);
  EXPECT_EQ(list.Row(1).clientY, 300);
  EXPECT_EQ(list.Row(3).clientX, 400);
  EXPECT_EQ(list.Row(3).clientY, 50);
  ASSERT_TRUE(list.Undo());
  EXPECT_EQ(XValues(list), (std::vector<double>{50}));
  ASSERT_TRUE(list.Redo());
  EXPECT_EQ(list.Size(), 4u);
  ASSERT_TRUE(list.Undo());
  ASSERT_TRUE(list.Undo());
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
}  // namespace plotmeter
