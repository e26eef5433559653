// The windows on screens of 1, 1.25, 1.5 and 2 device pixels per client pixel (QT_SCALE_FACTOR,
// set by CTest for each run): clicks, read-outs and markers stay in the graph window's client
// pixels, and each client pixel shows, on all of its device pixels, the picture pixel it
// measures.
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "DesktopFixture.h"
#include "Stretch.h"

namespace plotmeter::test {
namespace {

class HiDpiTest : public DesktopTest {
 protected:
  // A graph window size a window manager can give at every ratio: the toolkit asks it for sizes
  // in steps of a client pixel in device pixels, rounded (2 at 1.5), so 450 would become 449.
  HiDpiTest() { graphSize = QSize(600, 440); }
  void SetUp() override {
    DesktopTest::SetUp();
    ASSERT_DOUBLE_EQ(Ratio(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
  }
  qreal Ratio() const { return graph->devicePixelRatioF(); }
  // The first device pixel of client pixel v.
  int Device(int v) const { return static_cast<int>(std::ceil(v * Ratio())); }
  // The graph window as it reaches the screen, in device pixels.
  QImage Shown() const { return graph->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Whether every device pixel of client pixel (x, y) shows `colour` (0x00BBGGRR).
  static bool ShowsClientPixel(const QImage& shown, int x, int y, COLORREF colour, qreal ratio) {
    const auto first = [ratio](int v) { return static_cast<int>(std::ceil(v * ratio)); };
    for (int dy = first(y); dy < first(y + 1); ++dy)
      for (int dx = first(x); dx < first(x + 1); ++dx)
        if (ArgbToColorRef(shown.pixel(dx, dy)) != colour) return false;
    return true;
  }
  // A pointer event at a position in client coordinates, as the window system delivers it on a
  // screen whose device pixels fall between client pixels. (QTest's own mouse moves go through
  // the screen's native coordinates and miss the widget at a fractional scale factor.)
  void Send(QEvent::Type type, QPointF at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, graph->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(graph, &event);
  }
};

TEST_F(HiDpiTest, EveryScreenPixelShowsThePicturePixelThePointerThereMeasures) {
  // Pictures of lone black pixels, shrunk, shown one to one and enlarged in each direction over
  // the 580 x 420 plot area. The pointer anywhere on a client pixel's device pixels is at that
  // client pixel, which measures the picture pixel floor((c - 10 + 0.5) * w / 580) (likewise y):
  // that pixel is what all of them show, and a black one shown there lies under that client
  // pixel (shrinking, the pixels whose centres fall within it are combined, so a lone pixel
  // stays visible).
  const QSize sizes[] = {{580, 420}, {233, 1300}, {1741, 97}, {97, 131}, {2000, 1500}};
  for (const QSize size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
    const int w = size.width(), h = size.height();
    const auto black = [](int x, int y) { return x % 5 == 2 && y % 5 == 2; };
    const QString path = dir.filePath("lone.bmp");
    ASSERT_TRUE(WriteBmp24(path.toStdString(), w, h, [&](int x, int y) -> std::uint32_t {
      return black(x, y) ? 0 : 0xFFFFFF;
    }));
    Open(path);
    const QImage shown = Shown();
    ASSERT_EQ(shown.size(), QSize(Device(600), Device(440)));
    // The picture pixel client index c measures, and whether picture pixel p's centre lies
    // under client index c (halfway counts for both neighbours).
    auto pixelOf = [](int c, int s, int t) {
      return static_cast<int>(std::floor((c + 0.5) * s / t));
    };
    auto under = [](int p, int c, int s, int t) {
      return s <= t ? std::floor((c + 0.5) * s / t) == p
                    : std::abs((p + 0.5) * t / s - 0.5 - c) <= 0.5;
    };
    int blackShown = 0;
    for (int cy = 0; cy < 420; ++cy) {
      for (int cx = 0; cx < 580; ++cx) {
        const int px = pixelOf(cx, w, 580), py = pixelOf(cy, h, 420);
        const bool wantBlack = black(px, py);
        bool anyUnder = wantBlack;
        // Lone pixels lie 5 apart: a shrunk client pixel covers few candidates.
        const int rx = w / 580 + 2, ry = h / 420 + 2;
        for (int qy = std::max(py - ry, 0); !anyUnder && qy <= std::min(py + ry, h - 1); ++qy)
          for (int qx = std::max(px - rx, 0); !anyUnder && qx <= std::min(px + rx, w - 1); ++qx)
            anyUnder = black(qx, qy) && under(qx, cx, w, 580) && under(qy, cy, h, 420);
        for (int dy = Device(10 + cy); dy < Device(11 + cy); ++dy) {
          for (int dx = Device(10 + cx); dx < Device(11 + cx); ++dx) {
            const bool isBlack = (ArgbToColorRef(shown.pixel(dx, dy)) & 0xFFFFFF) == 0;
            blackShown += isBlack;
            ASSERT_TRUE(isBlack || !wantBlack) << "client " << cx << "," << cy;
            ASSERT_TRUE(anyUnder || !isBlack) << "client " << cx << "," << cy;
          }
        }
      }
    }
    EXPECT_GT(blackShown, 1000);
    EXPECT_NE(ArgbToColorRef(shown.pixel(Device(10) - 1, Device(10))), 0u)
        << "the margin stays clear";
  }
}

TEST_F(HiDpiTest, ClicksReadOutsAndMarkersStayInClientPixels) {
  Open(picture);
  // A position inside a client pixel counts as that pixel, however near the next one it lies.
  Send(QEvent::MouseButtonPress, {100.75, 300.75});
  Send(QEvent::MouseButtonPress, {400.5, 300.5});
  Send(QEvent::MouseButtonPress, {100.25, 50.25});
  Send(QEvent::MouseMove, {250.5, 175.5});
  EXPECT_EQ(ReadOuts(), (std::vector<std::string>{"100", "300", "400", "300", "100", "550", "250",
                                                  "425", "50.00", "50.00"}));
  const QImage shown = Shown();
  for (const QPoint p : {QPoint(100, 300), QPoint(400, 300), QPoint(100, 50)}) {
    for (int i = 0; i < 16; ++i) {
      EXPECT_TRUE(ShowsClientPixel(shown, p.x() - 8 + i, p.y() - 8 + i, kBlue, Ratio()))
          << p.x() << "," << p.y() << " step " << i;
      EXPECT_TRUE(ShowsClientPixel(shown, p.x() + 8 - i, p.y() - 8 + i, kBlue, Ratio()));
    }
    // One client pixel wide: its neighbours along the row show the picture.
    EXPECT_TRUE(ShowsClientPixel(shown, p.x() - 7, p.y() - 8, kPictureColour, Ratio()));
    EXPECT_TRUE(ShowsClientPixel(shown, p.x() - 9, p.y() - 8, kPictureColour, Ratio()));
  }
}

// The dialog units follow the font in client pixels, so each control keeps room for its text.
TEST_F(HiDpiTest, EveryCaptionFitsItsControl) {
  int controls = 0;
  ForEachWindow([&](QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      int needed = 0;  // the width the caption takes
      QString text;
      if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
        text = label->text();
        needed = label->sizeHint().width();
      } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        text = radio->text();
        needed = radio->sizeHint().width();  // the round box, the gap and the caption
      } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        text = button->text();
        needed = button->fontMetrics().size(Qt::TextShowMnemonic, text).width();
      } else {
        continue;
      }
      ++controls;
      EXPECT_LE(needed, w->width())
          << window->windowTitle().toStdString() << ": " << text.toStdString();
      EXPECT_LE(w->fontMetrics().height(), w->height()) << text.toStdString();
    }
  });
  EXPECT_GT(controls, 20);
}

}  // namespace
}  // namespace plotmeter::test
