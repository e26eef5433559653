// The magnifier through the real windows: the Graph > Magnifier item and its check mark, where
// the window opens, and what its view shows of the graph window (the pixels block by block, the
// markers, the outline, the position line), following the pointer in every step.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <string>

#include "MagnifierDlg.h"
#include "Stretch.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

class MagnifierTest : public UiTest {
 protected:
  CMagnifierDlg& Magnifier() { return dlg.m_dlgMagnifier; }
  bool Checked() const { return dlg.MenuItem(res::ID_GRAPH_MAGNIFIER)->isChecked(); }
  // Chooses Graph > Magnifier in the main window's menu bar.
  void ChooseMagnifier() {
    for (QAction* popup : main->findChild<QMenuBar*>()->actions())
      for (QAction* item : popup->menu()->actions())
        if (item->data().toInt() == res::ID_GRAPH_MAGNIFIER) return item->trigger();
    FAIL() << "no Magnifier item";
  }
  std::string Position() const {
    return dlg.m_dlgMagnifier.GetDlgItem(res::IDC_MAGNIFIER_POSITION)->GetWindowText();
  }
  // The view as the screen shows it, once pending repaints are done.
  QImage View() {
    dlg.m_dlgGraph.UpdateWindow();
    QApplication::processEvents();
    QWidget* window = Magnifier().GetSafeHwnd();
    // A window manager maps a window shown in its own time; until then the screen has nothing
    // of it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, test::kWindowSystemWait));
    const QWidget* view = window->findChild<QWidget*>(QStringLiteral("view"));
    return window->screen()
        ->grabWindow(window->winId(), view->x(), view->y(), view->width(), view->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  COLORREF ViewPixel(const QImage& view, int x, int y) const {
    return ArgbToColorRef(view.pixel(x, y));
  }
  COLORREF Blank() const { return ArgbToColorRef(main->palette().color(QPalette::Window).rgb()); }

  // Every 8 x 8 block of the view shows the graph window's pixel it stands for, or the blank
  // colour off the client area; the outline's ring excepted, which must be black and white.
  // Returns what differs, or nothing.
  std::string ViewMismatch(int x, int y) {
    const QImage view = View();
    if (view.size() != QSize(kMagnifierViewSize, kMagnifierViewSize)) return "view size";
    const auto ring = CentreOutline();
    auto onRing = [&ring](int px, int py) {
      for (const OutlinePixel& p : ring)
        if (p.x == px && p.y == py) return true;
      return false;
    };
    int black = 0, white = 0;
    for (int row = 0; row < kMagnifierCells; ++row)
      for (int col = 0; col < kMagnifierCells; ++col) {
        const int cx = x - kMagnifierCentre + col, cy = y - kMagnifierCentre + row;
        const bool on = cx >= 0 && cy >= 0 && cx < graph->width() && cy < graph->height();
        const COLORREF want = on ? Pixel(cx, cy) : Blank();
        for (int py = row * kMagnifierZoom; py < (row + 1) * kMagnifierZoom; ++py)
          for (int px = col * kMagnifierZoom; px < (col + 1) * kMagnifierZoom; ++px) {
            const COLORREF got = ViewPixel(view, px, py);
            if (onRing(px, py)) {
              black += got == 0x000000;
              white += got == 0xFFFFFF;
              continue;
            }
            if (got != want)
              return "view " + std::to_string(px) + "," + std::to_string(py) + " is " +
                     std::to_string(got) + " for client " + std::to_string(cx) + "," +
                     std::to_string(cy) + " (" + std::to_string(want) + ") around " +
                     std::to_string(x) + "," + std::to_string(y);
          }
      }
    if (black != 18 || white != 18) return "outline";
    if (Position() != MagnifierPositionText(x, y)) return "position " + Position();
    return {};
  }
  std::string BlankMismatch() {
    const QImage view = View();
    for (int py = 0; py < view.height(); py += 3)
      for (int px = 0; px < view.width(); px += 3)
        if (ViewPixel(view, px, py) != Blank())
          return "view " + std::to_string(px) + "," + std::to_string(py);
    if (!Position().empty()) return "position " + Position();
    return {};
  }
  // A window manager answers a new size of the graph window in its own time, and the window
  // may pass through a size it had before: the view counts once it has caught up.
  void ExpectViewOf(int x, int y) {
    std::string why;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (why = ViewMismatch(x, y)).empty(); },
                                test::kWindowSystemWait))
        << why;
  }
  void ExpectBlank() {
    std::string why;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (why = BlankMismatch()).empty(); }, test::kWindowSystemWait))
        << why;
  }
};

TEST_F(MagnifierTest, TheMenuItemShowsAndHidesItBelowTheMainWindowAndItsCheckMarkFollows) {
  EXPECT_FALSE(Checked());
  EXPECT_FALSE(Magnifier().IsWindow()) << "made only when first shown";
  ChooseMagnifier();
  ASSERT_TRUE(Magnifier().IsWindowVisible());
  EXPECT_TRUE(Checked());
  EXPECT_EQ(Magnifier().GetParent(), &dlg);
  // Below the main window's frame, its own frame included, once both are framed.
  const auto placed = [&] {
    const CRect rcMain = WindowRect(dlg), rcMagnifier = WindowRect(Magnifier());
    const QRect g = dlg.m_dlgGraph.GetSafeHwnd()->geometry();
    const CRect rcGraph(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
    return rcMagnifier == PlaceMagnifierWindow(rcMain, rcGraph, rcMagnifier, GetWorkArea()) &&
           rcMagnifier.top >= rcMain.bottom;
  };
  EXPECT_TRUE(QTest::qWaitFor(placed, test::kWindowSystemWait))
      << "main " << WindowRect(dlg) << ", magnifier " << WindowRect(Magnifier());
  EXPECT_EQ(QApplication::activeWindow(), main) << "showing it leaves the keyboard where it was";
  ChooseMagnifier();
  EXPECT_FALSE(Magnifier().IsWindowVisible());
  EXPECT_FALSE(Checked());
  ChooseMagnifier();
  ASSERT_TRUE(Magnifier().IsWindowVisible());
  Magnifier().GetSafeHwnd()->close();  // its close box
  EXPECT_FALSE(Magnifier().IsWindowVisible());
  EXPECT_TRUE(Magnifier().IsWindow());
  EXPECT_FALSE(Checked());
  ChooseMagnifier();
  EXPECT_TRUE(Magnifier().IsWindowVisible());
  EXPECT_TRUE(Checked());
}

// The graph window's client area lies beside the main window, down to the work area's bottom.
TEST(MagnifierPlacement, BelowTheMainWindowOrWhereItCoversLeast) {
  const CRect work(0, 0, 1024, 738);
  const CRect size(0, 0, 250, 280);
  struct Row {
    CRect main, want;
  };
  const Row rows[] = {
      {{0, 0, 300, 400}, {0, 400, 250, 680}},  // room below
      // No room below: over the main window's bottom rather than over more of the chart.
      {{0, 0, 300, 600}, {0, 458, 250, 738}},
      // A main window as tall as the work area: over the graph window's frame and the least of
      // its client area.
      {{20, 30, 320, 738}, {320, 0, 570, 280}},
      // Less room beside the graph window than the magnifier is wide: moved left to fit there.
      {{100, 0, 300, 400}, {50, 400, 300, 680}},
  };
  for (const Row& r : rows) {
    const CRect graph(r.main.right, r.main.top + 24, work.right, work.bottom);
    EXPECT_EQ(PlaceMagnifierWindow(r.main, graph, size, work), r.want) << r.main;
  }
  EXPECT_EQ(PlaceMagnifierWindow({0, 0, 300, 400}, {}, size, CRect(0, 100, 1024, 300)),
            CRect(300, 100, 550, 380))
      << "a work area lower than the window: its top edge wins, beside the main window";
}

TEST_F(MagnifierTest, ItShowsTheWindowsPixelsAndMarkersInEveryStepAndIsBlankOverTheMargin) {
  ChooseMagnifier();
  Move(300, 200);  // no picture yet: the erased background, magnified all the same
  ExpectViewOf(300, 200);
  Open(picture);
  Move(100, 300);
  ExpectViewOf(100, 300);
  Click(100, 300);  // the origin's blue cross, drawn at once, without another move
  ASSERT_EQ(Pixel(100, 300), kBlue);
  ExpectViewOf(100, 300);
  Move(15, 12);  // near the picture's top-left corner: margin and frame-less outside in view
  ExpectViewOf(15, 12);
  Move(10, 200);  // the margin band
  ExpectBlank();
  Move(11, 200);
  ExpectViewOf(11, 200);
  Click(400, 300);
  Click(100, 50);
  Move(250, 175);
  Click(250, 175);  // frozen: the red cross
  ASSERT_EQ(Pixel(250, 175), kRed);
  ExpectViewOf(250, 175);
  Move(252, 176);
  ExpectViewOf(252, 176);
  dlg.m_dlgGraph.Invalidate();  // a repaint, without the red cross, and no pointer event
  ASSERT_EQ(Pixel(250, 175), kPictureColour);
  ExpectViewOf(252, 176);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(graph, &leave);
  ExpectBlank();
  QEnterEvent enter(QPointF(200, 100), QPointF(200, 100), graph->mapToGlobal(QPointF(200, 100)));
  QApplication::sendEvent(graph, &enter);
  ExpectViewOf(200, 100);
}

TEST_F(MagnifierTest, ItFollowsTheGraphWindowsSizeAndGoesBlankWhenItHides) {
  ChooseMagnifier();
  Open(picture);
  Move(580, 400);
  ExpectViewOf(580, 400);
  graph->resize(585, 450);  // the point now lies in the margin band
  ExpectBlank();
  graph->resize(700, 500);
  ExpectViewOf(580, 400);
  dlg.m_dlgGraph.ShowWindow(SW_HIDE);
  ExpectBlank();
}

TEST_F(MagnifierTest, ItsCentreShowsThePicturePixelThePointerMeasures) {
  // Lone black pixels on a picture stretched up across and down by 0.6 (600 x 450 window): at
  // every client pixel whose measured picture pixel, floor((c - 10 + 0.5) * w / 580), is black,
  // the outlined centre of the view is black too.
  const int w = 233, h = 700;
  const auto black = [](int x, int y) { return x % 7 == 3 && y % 7 == 3; };
  const QString path = dir.filePath("lone.bmp");
  ASSERT_TRUE(WriteBmp24(path.toStdString(), w, h, [&](int x, int y) -> std::uint32_t {
    return black(x, y) ? 0 : 0xFFFFFF;
  }));
  Open(path);
  ChooseMagnifier();
  const int dw = graph->width() - 20, dh = graph->height() - 20;
  int checked = 0;
  for (int cy = 10; cy < 10 + dh && checked < 8; ++cy) {
    for (int cx = 10; cx < 10 + dw && checked < 8; cx += 5) {
      const int px = static_cast<int>((cx - 10 + 0.5) * w / dw);
      const int py = static_cast<int>((cy - 10 + 0.5) * h / dh);
      if (!black(px, py)) continue;
      Move(cx, cy);
      const int centre = kMagnifierCentre * kMagnifierZoom + kMagnifierZoom / 2;
      EXPECT_TRUE(QTest::qWaitFor([&] { return ViewPixel(View(), centre, centre) == 0; },
                                  test::kWindowSystemWait))
          << "client " << cx << "," << cy << " measures black " << px << "," << py;
      ++checked;
      cy += 37;
    }
  }
  EXPECT_EQ(checked, 8);
}

}  // namespace
}  // namespace plotmeter::test
