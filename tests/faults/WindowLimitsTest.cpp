// The graph window's limits through real resizes: the smallest sizes around the margin, and a
// window whose screen surface the memory available refuses.
#include <QDir>
#include <QScreen>
#include <regex>

#include "BmpWriter.h"
#include "Dc.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

class WindowLimitsTest : public UiTest {
 protected:
  void ResizeGraph(int w, int h) {
    if (!Resize(graph, QSize(w, h))) {
      // Some window managers (KWin) keep every window within the screen.
      const QSize screen = graph->screen()->geometry().size();
      if (w > screen.width() || h > screen.height())
        GTEST_SKIP() << "the window manager keeps the window within the screen";
      FAIL() << "the graph window did not take the size " << w << " x " << h;
    }
    dlg.m_dlgGraph.UpdateWindow();
  }
};

// Client 1 x 1 and 20 x 20 (twice the margin) leave no plot area, 21 x 21 one pixel of it: the
// picture shows there only, and clicks go on being taken.
TEST_F(WindowLimitsTest, TheSmallestWindowsShowAndTakeWhatTheirPlotAreaHolds) {
  Open(picture);
  const struct {
    int side;
    bool plotPixel;  // whether client (10, 10) is in the plot area
  } cases[] = {{1, false}, {20, false}, {21, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    ResizeGraph(c.side, c.side);
    ASSERT_EQ(graph->size(), QSize(c.side, c.side)) << "the layer accepts the size";
    const int p = std::min(10, c.side - 1);
    EXPECT_EQ(Pixel(p, p) == kPictureColour, c.plotPixel);
    Click(p, p);
    EXPECT_EQ(dlg.m_calibration.m_nStep, 2);
    Click(p, p, Qt::RightButton);
    EXPECT_EQ(dlg.m_calibration.m_nStep, 1);
  }
  ResizeGraph(600, 450);
  EXPECT_EQ(Pixel(300, 225), kPictureColour);
}

// A window larger than the memory available gets no screen surface: it shows and reads
// nothing, takes no harm from clicks and repaints, and shows the picture again once it fits.
TEST_F(WindowLimitsTest, AWindowTooLargeForMemoryShowsNothingUntilItFitsAgain) {
  Open(picture);
  Calibrate();
  // 256 MiB of 4 GiB are kept back, so 64 MiB are left: a 4096 x 4096 surface fits, one more row
  // not.
  dlg.memory.SetFigures({std::uint64_t{4} << 30, std::uint64_t{320} << 20});
  const CScreenSurface& surface = *dlg.m_dlgGraph.GetScreenSurface();
  ResizeGraph(4096, 4096);
  if (IsSkipped()) return;
  EXPECT_EQ(surface.image.size(), QSize(4096, 4096)) << "just fits";
  EXPECT_EQ(Pixel(2000, 2000), kPictureColour);
  ResizeGraph(4096, 4097);
  EXPECT_TRUE(surface.image.isNull()) << "one row more does not";
  EXPECT_EQ(Pixel(2000, 2000), CLR_INVALID);
  ModalAnswerer answers;
  // At a point of the window that lies on the screen, where a pointer can go.
  Move(700, 700);
  Click(700, 700);
  Click(700, 700);
  EXPECT_EQ(answers.Messages(), std::vector<std::string>{"Graph Resized|Graph has been resized!. "
                                                         "Please re-enter coordinates."})
      << "the resize is told as any other";
  dlg.m_dlgGraph.Invalidate();
  QApplication::processEvents();
  EXPECT_TRUE(main->isVisible() && graph->isVisible());
  dlg.memory.ClearFigures();
  ResizeGraph(600, 450);
  EXPECT_EQ(Pixel(300, 225), kPictureColour);
}

// Degenerate calibrations and infinite axis values through the windows: the values read out are
// what the calibration core chose, a number with two decimals, "inf", "-inf" or "nan", never
// anything else.
TEST_F(WindowLimitsTest, DegenerateCalibrationsAndInfiniteAxisValuesReadOutWellFormed) {
  const struct {
    const char* name;
    QPoint origin, xMax, yMax;
    const char* xMaxText;
  } cases[] = {
      {"X maximum on the origin", {100, 300}, {100, 300}, {100, 50}, "100"},
      {"Y maximum on the X axis", {100, 300}, {400, 300}, {250, 300}, "100"},
      {"three points on one tilted line", {100, 300}, {200, 200}, {300, 100}, "100"},
      {"all three on one pixel", {120, 280}, {120, 280}, {120, 280}, "100"},
      {"an infinite X maximum", {100, 300}, {400, 300}, {100, 50}, "1e400"},
      {"a negative infinite X maximum on a tilted frame",
       {90, 310},
       {410, 290},
       {95, 40},
       "-1e400"},
  };
  const std::regex value(R"(-?[0-9]+\.[0-9]{2}|-?inf|nan)");
  Open(picture);
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QPoint& p : {c.origin, c.xMax, c.yMax}) Click(p.x(), p.y());
    ASSERT_EQ(dlg.m_calibration.m_nStep, 4);
    Edit(res::IDC_XMAX)->setText(QString::fromLatin1(c.xMaxText));
    // A new position every time: the toolkit delivers no move to where the pointer already is.
    ++i;
    Move(250 + i, 150 + i);
    for (int id : {res::IDC_X_VALUE, res::IDC_Y_VALUE})
      EXPECT_TRUE(std::regex_match(Text(id), value)) << Text(id);
    for (int back = 0; back < 3; ++back) Click(50, 50, Qt::RightButton);
    ASSERT_EQ(dlg.m_calibration.m_nStep, 1);
  }
}

// A picture that the memory available cannot hold is refused with the message, the current
// picture kept on show; one just small enough opens. The files are RLE bitmaps of a few bytes.
TEST_F(WindowLimitsTest, APictureJustLargerThanTheMemoryAvailableIsRefusedAndOneJustSmallerOpens) {
  Open(picture);
  const auto rleFile = [this](const char* name, int w, int h) {
    BmpLayout layout;
    layout.width = w;
    layout.height = h;
    layout.bpp = 8;
    layout.compression = 1;
    layout.palette = {kOtherColour};
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(WriteFile(path.toStdString(), BmpFile(layout, Bytes{0, 1})));  // end of bitmap
    return path;
  };
  // 256 MiB of 4 GiB are kept back, so 64 MiB are left: 4096 x 4096 pixels, not one row more.
  dlg.memory.SetFigures({std::uint64_t{4} << 30, std::uint64_t{320} << 20});
  const QString above = rleFile("above.bmp", 4096, 4097);
  const std::vector<ModalSeen> refused = Open(above);
  ASSERT_EQ(refused.size(), 2u);  // the Open dialog, then the message
  EXPECT_EQ(refused[1].title, "Open Graph");
  EXPECT_EQ(refused[1].text.toStdString(),
            "Cannot open \"" + QDir::toNativeSeparators(above).toStdString() +
                "\".\nThe picture is too large for the memory available.");
  EXPECT_EQ(dlg.m_document.GetPicture().Width(), 300) << "the current picture is kept";
  EXPECT_EQ(Pixel(300, 225), kPictureColour);

  Open(rleFile("below.bmp", 4096, 4096));
  EXPECT_EQ(dlg.m_document.GetPicture().Width(), 4096);
  EXPECT_EQ(dlg.m_document.GetPicture().Height(), 4096);
  EXPECT_EQ(Pixel(300, 225), kOtherColour);
}

}  // namespace
}  // namespace plotmeter::test
