// The sample charts in samples/, read as the README walks a newcomer through them: three clicks
// at the pixels samples/README.txt gives, the axis values typed, and the markers read back.
#include <cmath>

#include "UiFixture.h"

namespace plotmeter::test {
namespace {

struct PicturePoint {
  double x, y;  // picture pixel, as samples/README.txt gives it
};

struct Sample {
  const char* file;
  PicturePoint origin, xMax, yMax;
  double xMaxValue, yMinValue, yMaxValue;
  bool logY;
  struct Marker {
    PicturePoint at;
    double x, y;
  } markers[3];
};

class SampleChartsTest : public UiTest {
 protected:
  // The graph window's client pixel that shows picture pixel p, the inverse of the stretch:
  // client x stands for picture x (x - 10 + 0.5) * width / (client width - 20).
  QPoint ClientPoint(PicturePoint p) const {
    CRect rect;
    dlg.m_dlgGraph.GetClientRect(&rect);
    const int w = dlg.m_document.GetPicture().Width(), h = dlg.m_document.GetPicture().Height();
    return QPoint(static_cast<int>(std::lround((p.x + 0.5) * (rect.Width() - 20) / w + 9.5)),
                  static_cast<int>(std::lround((p.y + 0.5) * (rect.Height() - 20) / h + 9.5)));
  }
  void ClickAt(PicturePoint p) {
    const QPoint c = ClientPoint(p);
    Click(c.x(), c.y());
  }
};

TEST_F(SampleChartsTest, EachSampleReadsItsMarkersWithinAPixelsWorth) {
  const Sample samples[] = {
      {"line-chart.png",
       {80, 540},
       {760, 540},
       {80, 30},
       10,
       0,
       100,
       false,
       {{{216, 438}, 2, 20}, {{420, 361.5}, 5, 35}, {{624, 285}, 8, 50}}},
      {"tilted-scan.png",
       {93.0, 556.4},
       {772.1, 520.8},
       {66.3, 47.1},
       10,
       0,
       100,
       false,
       {{{223.5, 447.4}, 2, 20}, {{423.2, 360.3}, 5, 35}, {{622.9, 273.3}, 8, 50}}},
      {"log-chart.png",
       {80, 540},
       {760, 540},
       {80, 30},
       10,
       1,
       10000,
       true,
       {{{250, 412.5}, 2.5, 10}, {{420, 285}, 5, 100}, {{590, 157.5}, 7.5, 1000}}},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.file);
    Open(QStringLiteral(PLOTMETER_SAMPLES_DIR "/") + s.file);
    ASSERT_TRUE(dlg.m_document.HasGraph());
    ASSERT_EQ(dlg.m_document.GetPicture().Width(), 800);
    ClickAt(s.origin);
    ClickAt(s.xMax);
    ClickAt(s.yMax);
    ASSERT_EQ(dlg.m_calibration.m_nStep, 4);
    if (s.logY) {
      TypeAxis(res::IDC_YMIN, "1");
      dlg.OnGraphLogAxis(false);
    }
    TypeAxis(res::IDC_XMAX, std::to_string(static_cast<int>(s.xMaxValue)).c_str());
    TypeAxis(res::IDC_YMAX, std::to_string(static_cast<int>(s.yMaxValue)).c_str());
    ASSERT_EQ(dlg.m_calibration.m_dYMin, s.yMinValue);
    // Two client pixels, each about 1.33 picture pixels, of each axis's span.
    const double xTolerance = 2 * 1.34 * s.xMaxValue / 680;
    const double yTolerance = 2 * 1.34 / 510;  // of the axis's span, or its decades
    for (const auto& m : s.markers) {
      const QPoint c = ClientPoint(m.at);
      Move(c.x(), c.y());
      double x = 0, y = 0;
      ASSERT_TRUE(std::sscanf(Text(res::IDC_X_VALUE).c_str(), "%lf", &x) == 1);
      ASSERT_TRUE(std::sscanf(Text(res::IDC_Y_VALUE).c_str(), "%lf", &y) == 1);
      EXPECT_NEAR(x, m.x, xTolerance) << "marker " << m.x;
      if (s.logY)
        EXPECT_NEAR(std::log10(y), std::log10(m.y), 4 * yTolerance) << "marker " << m.y;
      else
        EXPECT_NEAR(y, m.y, yTolerance * (s.yMaxValue - s.yMinValue)) << "marker " << m.y;
    }
  }
}

}  // namespace
}  // namespace plotmeter::test
