// The extraction window through the real windows: a matplotlib line chart (the accuracy test's,
// tests/extraction/charts) calibrated by clicks, the colour picked off the curve, the matching
// pixels shown, the points extracted into the points list, a dragged region, and one Ctrl+Z that
// takes the whole extraction back.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "ExtractDlg.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

class ExtractWindowTest : public UiTest {
 protected:
  void Choose(int id) {
    for (QAction* popup : main->findChild<QMenuBar*>()->actions())
      for (QAction* item : popup->menu()->actions())
        if (item->data().toInt() == id) return item->trigger();
    FAIL() << "no item " << id;
  }
  // The client point that shows picture position (x, y).
  QPoint Client(double x, double y) const {
    double cx = 0, cy = 0;
    PictureToClient(dlg.GetPictureFrame(), {x, y}, cx, cy);
    return QPoint(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy)));
  }
  // Opens line.png (640 x 480: the plot frame from (60, 440) to (620, 20), X 0 to 10, Y 0 to
  // 100) and calibrates it by clicks on its corners.
  void OpenAndCalibrate() {
    Open(QStringLiteral(PLOTMETER_EXTRACTION_CHARTS "/line.png"));
    ASSERT_EQ(dlg.GetPicture().Width(), 640);
    for (QPoint p : {Client(60, 440), Client(620, 440), Client(60, 20)}) Click(p.x(), p.y());
    ASSERT_EQ(dlg.m_nStep, 4);
    TypeAxis(res::IDC_XMAX, "10");
  }
  void OpenExtract() {
    Choose(res::ID_GRAPH_EXTRACT);
    ASSERT_TRUE(
        QTest::qWaitForWindowExposed(dlg.m_dlgExtract.GetSafeHwnd(), test::kWindowSystemWait));
  }
  const CPointList& List() const { return dlg.m_points.List(); }
};

double Curve(double x) { return 50 + 30 * std::sin(x); }

TEST_F(ExtractWindowTest, ALineChartIntoThePointsListAndBackWithOneUndo) {
  CExtractDlg& ex = dlg.m_dlgExtract;
  OpenExtract();
  // Before the calibration: nothing to extract into.
  Open(QStringLiteral(PLOTMETER_EXTRACTION_CHARTS "/line.png"));
  QTest::mouseClick(ex.ExtractButton(), Qt::LeftButton);
  EXPECT_TRUE(List().IsEmpty());
  EXPECT_TRUE(ex.StatusLabel()->text().startsWith(QStringLiteral("Calibrate")));
  for (QPoint p : {Client(60, 440), Client(620, 440), Client(60, 20)}) Click(p.x(), p.y());
  ASSERT_EQ(dlg.m_nStep, 4);
  TypeAxis(res::IDC_XMAX, "10");

  // The colour picked off the curve where it crosses x = 3 (between two markers of the grid),
  // the click taken by the window, not by the calibration.
  ex.ColourEdit()->setText(QStringLiteral("#000000"));
  QTest::mouseClick(ex.PickButton(), Qt::LeftButton);
  ASSERT_TRUE(ex.PickButton()->isChecked());
  const double px = 60 + 3.0 * 56, py = 440 - Curve(3.0) * 4.2;
  const QPoint onCurve = Client(px, py);
  Click(onCurve.x(), onCurve.y());
  EXPECT_FALSE(ex.PickButton()->isChecked());
  EXPECT_EQ(dlg.m_measuring, Measuring::Live) << "the pick reached the calibration";
  ASSERT_TRUE(ex.Colour());
  EXPECT_LT(ColorDistance(*ex.Colour(), MakeColor(0x1F, 0x77, 0xB4), ColorSpace::Rgb), 40)
      << ex.ColourEdit()->text().toStdString();
  ex.ColourEdit()->setText(QStringLiteral("#1F77B4"));
  ex.ToleranceBox()->setValue(110);

  // The matching pixels show in magenta, and go with the check box.
  EXPECT_EQ(Pixel(onCurve.x(), onCurve.y()), 0x00FF00FFu);
  ex.OverlayBox()->setChecked(false);
  EXPECT_NE(Pixel(onCurve.x(), onCurve.y()), 0x00FF00FFu);
  ex.OverlayBox()->setChecked(true);

  QTest::mouseClick(ex.ExtractButton(), Qt::LeftButton);
  ASSERT_TRUE(dlg.ArePointsShown());
  ASSERT_GT(List().Size(), 500u) << ex.StatusLabel()->text().toStdString();
  EXPECT_EQ(dlg.m_dlgPoints.Table()->model()->rowCount(), static_cast<int>(List().Size()));
  // The rows are the core's points for the same picture, frame and settings ...
  const Region frame = Region::Polygon(ex.RegionCorners(), 640, 480);
  const ExtractResult expected = ExtractLine(
      dlg.GetPicture(), frame, ColorMatcher(MakeColor(0x1F, 0x77, 0xB4), 110, ColorSpace::Rgb),
      dlg.GetAxisMapping(), LineOptions{}, {}, ThreadPool::Shared());
  ASSERT_EQ(List().Size(), expected.points.size());
  std::vector<double> errors;
  for (std::size_t i = 0; i < List().Size(); ++i) {
    const PointRow& row = List().Row(i);
    EXPECT_EQ(row.position.x, expected.points[i].position.x);
    EXPECT_EQ(row.position.y, expected.points[i].position.y);
    // ... and read the data, away from the legend (top right), within what whole client pixels
    // of the calibration's clicks and a pixel of the extraction allow.
    if (row.position.x > 490 && row.position.y < 56) continue;
    errors.push_back(std::fabs(row.yValue - Curve(row.xValue)));
  }
  std::sort(errors.begin(), errors.end());
  EXPECT_LE(errors[errors.size() / 2], 0.35);
  EXPECT_LE(errors.back(), 1.0);

  // One Ctrl+Z in the table takes the whole extraction back.
  QTest::keyClick(dlg.m_dlgPoints.Table(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(List().IsEmpty());
  EXPECT_EQ(dlg.m_dlgPoints.Table()->model()->rowCount(), 0);
}

TEST_F(ExtractWindowTest, ADraggedRegionLimitsTheSearch) {
  OpenAndCalibrate();
  OpenExtract();
  CExtractDlg& ex = dlg.m_dlgExtract;
  ex.ColourEdit()->setText(QStringLiteral("#1F77B4"));
  ex.ToleranceBox()->setValue(110);
  // A drag over the left half of the plot: x from 60 to 340.
  QTest::mouseClick(ex.RegionButton(), Qt::LeftButton);
  const QPoint from = Client(61, 21), to = Client(340, 439);
  QTest::mousePress(graph, Qt::LeftButton, {}, from);
  MovePointer(graph, (from + to) / 2);
  QTest::mouseRelease(graph, Qt::LeftButton, {}, to);
  EXPECT_FALSE(ex.RegionButton()->isChecked());
  EXPECT_EQ(dlg.m_nStep, 4);
  EXPECT_EQ(dlg.m_measuring, Measuring::Live) << "the drag reached the calibration";
  ASSERT_EQ(ex.RegionCorners().size(), 4u);
  EXPECT_LT(ex.RegionCorners()[2].x, 342);
  // Averaging windows of 10 pixels every 10.
  ex.AlgorithmBox()->setCurrentIndex(CExtractDlg::kAveraging);
  ex.StepBox()->setValue(10);
  ex.WindowBox()->setValue(10);
  EXPECT_GT(ex.Extract(), 20u);
  for (const PointRow& row : List().Rows()) {
    EXPECT_LT(row.position.x, 342);
    EXPECT_NEAR(row.yValue, Curve(row.xValue), 1.5);
  }
  // The plot frame again: the whole curve.
  const std::size_t left = List().Size();
  QTest::mouseClick(ex.FrameButton(), Qt::LeftButton);
  EXPECT_GT(ex.Extract(), left + 20);
}

}  // namespace
}  // namespace plotmeter::test
