// The graph window's limits through real resizes: the smallest sizes around the margin, and a
// window whose screen surface the memory available refuses.
#include "Dc.h"
#include "SurfaceTestHooks.h"
#include "UiFixture.h"

namespace plotmeter::test {
namespace {

class WindowLimitsTest : public UiTest {
 protected:
  void ResizeGraph(int w, int h) {
    graph->resize(w, h);
    QApplication::processEvents();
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
    EXPECT_EQ(dlg.m_nStep, 2);
    Click(p, p, Qt::RightButton);
    EXPECT_EQ(dlg.m_nStep, 1);
  }
  ResizeGraph(600, 450);
  EXPECT_EQ(Pixel(300, 225), kPictureColour);
}

// A window larger than the memory available gets no screen surface: it shows and reads
// nothing, takes no harm from clicks and repaints, and shows the picture again once it fits.
TEST_F(WindowLimitsTest, AWindowTooLargeForMemoryShowsNothingUntilItFitsAgain) {
  ScopedSurfaceHooks hooks;
  Open(picture);
  Calibrate();
  // 256 MiB of 4 GiB are kept back, so 64 MiB are left: a 4096 x 4096 surface fits, one more row
  // not.
  SetMemoryFigures({std::uint64_t{4} << 30, std::uint64_t{320} << 20});
  const CScreenSurface& surface = *dlg.m_dlgGraph.GetScreenSurface();
  ResizeGraph(4096, 4096);
  EXPECT_EQ(surface.image.size(), QSize(4096, 4096)) << "just fits";
  EXPECT_EQ(Pixel(2000, 2000), kPictureColour);
  ResizeGraph(4096, 4097);
  EXPECT_TRUE(surface.image.isNull()) << "one row more does not";
  EXPECT_EQ(Pixel(2000, 2000), CLR_INVALID);
  ModalAnswerer answers;
  Move(2000, 2000);
  Click(2000, 2000);
  Click(2000, 2000);
  EXPECT_EQ(answers.Messages(), std::vector<std::string>{"Graph Resized|Graph has been resized!. "
                                                         "Please re-enter coordinates."})
      << "the resize is told as any other";
  dlg.m_dlgGraph.Invalidate();
  QApplication::processEvents();
  EXPECT_TRUE(main->isVisible() && graph->isVisible());
  ClearMemoryFigures();
  ResizeGraph(600, 450);
  EXPECT_EQ(Pixel(300, 225), kPictureColour);
}

}  // namespace
}  // namespace plotmeter::test
