// The extraction window through the real windows: a matplotlib line chart (the accuracy test's,
// tests/extraction/charts) calibrated by clicks, the colour picked off the curve, the matching
// pixels shown, the points extracted into the points list, a dragged region, a polygon drawn by
// clicks, the data set named as the points window chooses it, and one Ctrl+Z that takes the
// whole extraction back.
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
    ASSERT_EQ(dlg.m_document.GetPicture().Width(), 640);
    for (QPoint p : {Client(60, 440), Client(620, 440), Client(60, 20)}) Click(p.x(), p.y());
    ASSERT_EQ(dlg.m_calibration.m_nStep, 4);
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
  ASSERT_EQ(dlg.m_calibration.m_nStep, 4);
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
  EXPECT_EQ(dlg.m_calibration.m_measuring, Measuring::Live) << "the pick reached the calibration";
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
  const ExtractResult expected =
      ExtractLine(dlg.m_document.GetPicture(), frame,
                  ColorMatcher(MakeColor(0x1F, 0x77, 0xB4), 110, ColorSpace::Rgb),
                  dlg.m_calibration.GetAxisMapping(), LineOptions{}, {}, ThreadPool::Shared());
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
  EXPECT_EQ(dlg.m_calibration.m_nStep, 4);
  EXPECT_EQ(dlg.m_calibration.m_measuring, Measuring::Live) << "the drag reached the calibration";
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

// A polygon clicked corner by corner, a slanted edge cutting the curve's right part off: a
// mistaken corner dropped by a right click, another by Esc, closed by a click on the first
// corner. The rows are the core's for the clicked polygon, none outside it, and a new size of
// the graph window keeps it.
TEST_F(ExtractWindowTest, APolygonDrawnByClicks) {
  OpenAndCalibrate();
  OpenExtract();
  CExtractDlg& ex = dlg.m_dlgExtract;
  ex.ColourEdit()->setText(QStringLiteral("#1F77B4"));
  ex.ToleranceBox()->setValue(110);
  QTest::mouseClick(ex.PolygonButton(), Qt::LeftButton);
  ASSERT_TRUE(ex.PolygonButton()->isChecked());
  const std::vector<QPoint> corners = {Client(61, 21), Client(420, 21), Client(250, 439),
                                       Client(61, 439)};
  Click(corners[0].x(), corners[0].y());
  Click(corners[1].x(), corners[1].y());
  Click(500, 100);  // a slip, dropped by a right click
  Click(500, 100, Qt::RightButton);
  Click(corners[2].x(), corners[2].y());
  Click(300, 300);  // another, dropped by Esc
  ASSERT_EQ(ex.DrawnCorners().size(), 4u);
  QTest::keyClick(graph, Qt::Key_Escape);
  ASSERT_EQ(ex.DrawnCorners().size(), 3u);
  EXPECT_TRUE(graph->isVisible()) << "Esc went to the graph window";
  Click(corners[3].x(), corners[3].y());
  Click(corners[0].x() + 2, corners[0].y() - 1);  // on the first corner: closed
  EXPECT_FALSE(ex.PolygonButton()->isChecked());
  EXPECT_EQ(dlg.m_calibration.m_nStep, 4);
  EXPECT_EQ(dlg.m_calibration.m_measuring, Measuring::Live) << "a click reached the calibration";
  EXPECT_TRUE(List().IsEmpty()) << "a click reached the points";
  std::vector<PicturePosition> clicked;
  for (QPoint c : corners) clicked.push_back(ClientToPicture(dlg.GetPictureFrame(), c.x(), c.y()));
  const std::vector<PicturePosition> region = ex.RegionCorners();
  ASSERT_EQ(region.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(region[i].x, clicked[i].x);
    EXPECT_EQ(region[i].y, clicked[i].y);
  }
  // The outline shows on the slanted edge, half way down it.
  const QPoint edge = (corners[1] + corners[2]) / 2;
  bool outlined = false;
  for (int dx = -1; dx <= 1; ++dx) outlined |= Pixel(edge.x() + dx, edge.y()) == 0x00C000C0u;
  EXPECT_TRUE(outlined);

  ASSERT_GT(ex.Extract(), 100u) << ex.StatusLabel()->text().toStdString();
  const Region polygon = Region::Polygon(clicked, 640, 480);
  const ExtractResult expected =
      ExtractLine(dlg.m_document.GetPicture(), polygon,
                  ColorMatcher(MakeColor(0x1F, 0x77, 0xB4), 110, ColorSpace::Rgb),
                  dlg.m_calibration.GetAxisMapping(), LineOptions{}, {}, ThreadPool::Shared());
  ASSERT_EQ(List().Size(), expected.points.size());
  double right = 0;
  for (std::size_t i = 0; i < List().Size(); ++i) {
    const PointRow& row = List().Row(i);
    EXPECT_EQ(row.position.x, expected.points[i].position.x);
    EXPECT_EQ(row.position.y, expected.points[i].position.y);
    EXPECT_TRUE(polygon.ContainsPosition(row.position)) << row.position.x << ", " << row.position.y;
    right = std::max(right, row.position.x);
  }
  // The curve runs high (small y) near x = 1.6 and 7.9 (picture x 150, 500) and low near 4.7
  // (324): the slanted edge keeps some of it beyond x = 250 and none beyond 420.
  EXPECT_GT(right, 260);
  EXPECT_LT(right, 420);

  // A new size of the graph window: the same region, in picture pixels.
  graph->resize(graph->width() - 40, graph->height() - 30);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.GetPictureFrame().clientWidth == graph->width(); },
                              test::kWindowSystemWait));
  const std::vector<PicturePosition> after = ex.RegionCorners();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[2].x, clicked[2].x);
  EXPECT_EQ(after[2].y, clicked[2].y);
}

// The other ways to close a polygon, a double click and Enter, and one of fewer than 3 corners,
// which is no region (and says so).
TEST_F(ExtractWindowTest, APolygonClosedByDoubleClickOrEnterNeedsThreeCorners) {
  OpenAndCalibrate();
  OpenExtract();
  CExtractDlg& ex = dlg.m_dlgExtract;
  const std::vector<QPoint> triangle = {Client(100, 100), Client(400, 100), Client(250, 400)};
  for (const bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter ? "Enter" : "double click");
    QTest::mouseClick(ex.FrameButton(), Qt::LeftButton);
    QTest::mouseClick(ex.PolygonButton(), Qt::LeftButton);
    for (QPoint c : triangle) Click(c.x(), c.y());
    if (byEnter) {
      QTest::keyClick(graph, Qt::Key_Return);
    } else {
      QTest::mouseDClick(graph, Qt::LeftButton, {}, triangle.back());
    }
    EXPECT_FALSE(ex.PolygonButton()->isChecked());
    ASSERT_EQ(ex.RegionCorners().size(), 3u);
    EXPECT_NEAR(ex.RegionCorners()[2].y, 400, 1);
    EXPECT_TRUE(List().IsEmpty());
    EXPECT_EQ(dlg.m_calibration.m_measuring, Measuring::Live);
  }
  // Two corners: the region stays the triangle, and the window says why.
  QTest::mouseClick(ex.PolygonButton(), Qt::LeftButton);
  Click(triangle[0].x(), triangle[0].y());
  QTest::mouseDClick(graph, Qt::LeftButton, {}, triangle[1]);
  EXPECT_FALSE(ex.PolygonButton()->isChecked());
  EXPECT_EQ(ex.RegionCorners().size(), 3u);
  EXPECT_TRUE(ex.StatusLabel()->text().contains(QStringLiteral("3 corners")))
      << ex.StatusLabel()->text().toStdString();
  EXPECT_TRUE(List().IsEmpty());
}

// The window names the set its points go into, as the points window adds, renames and chooses
// the current set.
TEST_F(ExtractWindowTest, TheDataSetNamedFollowsThePointsWindow) {
  OpenAndCalibrate();
  OpenExtract();
  CExtractDlg& ex = dlg.m_dlgExtract;
  EXPECT_EQ(ex.DataSetLabel()->text().toStdString(), "Set 1");
  Choose(res::ID_GRAPH_POINTS);
  CPointsDlg& points = dlg.m_dlgPoints;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(points.GetSafeHwnd(), test::kWindowSystemWait));
  QTest::mouseClick(points.AddSetButton(), Qt::LeftButton);
  EXPECT_EQ(ex.DataSetLabel()->text().toStdString(), "Set 2");
  points.SetName()->selectAll();
  QTest::keyClicks(points.SetName(), "Fit <b>");
  QTest::keyClick(points.SetName(), Qt::Key_Return);
  EXPECT_EQ(ex.DataSetLabel()->text().toStdString(), "Fit <b>");
  QTest::keyClick(points.SetChooser(), Qt::Key_Up);
  ASSERT_EQ(List().CurrentSet(), 0u);
  EXPECT_EQ(ex.DataSetLabel()->text().toStdString(), "Set 1");
  // Extracted rows land in the set named.
  ex.ColourEdit()->setText(QStringLiteral("#1F77B4"));
  ex.ToleranceBox()->setValue(110);
  ASSERT_GT(ex.Extract(), 0u);
  EXPECT_EQ(List().SetSize(0), List().Size());
}

// The extraction window keeps clear of what the main window tells: its frame, the graph
// window's client area and the other tool windows that show, itself left out; the points window
// is told of the extraction window in turn.
TEST_F(ExtractWindowTest, IsPlacedClearOfTheWindowsTheMainWindowTellsOf) {
  auto frame = [](const CDialog& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r;
  };
  auto has = [](const std::vector<CRect>& rects, const CRect& r) {
    return std::any_of(rects.begin(), rects.end(), [&r](const CRect& o) {
      return o.left == r.left && o.top == r.top && o.right == r.right && o.bottom == r.bottom;
    });
  };
  OpenExtract();
  ToolSurroundings around = dlg.ToolSurroundingsOf(dlg.m_dlgExtract);
  EXPECT_TRUE(around.others.empty()) << "no other tool window shows";
  const CRect main = frame(dlg);
  EXPECT_TRUE(around.mainWindow.left == main.left && around.mainWindow.bottom == main.bottom);
  const QRect g = dlg.m_dlgGraph.GetSafeHwnd()->geometry();
  EXPECT_TRUE(around.graphClient.left == g.x() && around.graphClient.right == g.x() + g.width());

  Choose(res::ID_GRAPH_POINTS);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.m_dlgPoints.GetSafeHwnd(), test::kWindowSystemWait));
  around = dlg.ToolSurroundingsOf(dlg.m_dlgExtract);
  ASSERT_EQ(around.others.size(), 1u);
  EXPECT_TRUE(has(around.others, frame(dlg.m_dlgPoints)));
  EXPECT_TRUE(has(dlg.ToolSurroundingsOf(dlg.m_dlgPoints).others, frame(dlg.m_dlgExtract)));
}

}  // namespace
}  // namespace plotmeter::test
