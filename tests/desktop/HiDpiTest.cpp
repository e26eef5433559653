// The windows on screens of 1, 1.5 and 2 device pixels per client pixel (QT_SCALE_FACTOR, set by
// CTest for each run): the picture reaches the screen at its own resolution, while clicks,
// read-outs and markers stay in the graph window's client pixels.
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

TEST_F(HiDpiTest, ThePictureIsStretchedOntoTheScreensOwnPixels) {
  // A checkerboard of single pixels as large as the plot area in device pixels: drawn one to
  // one, every device pixel shows its own picture pixel; drawn at client resolution and blown
  // up, neighbouring device pixels would repeat each other.
  const int left = Device(10), top = Device(10);
  const int w = Device(590) - left, h = Device(430) - top;
  const auto checker = [](int x, int y) -> std::uint32_t { return (x + y) % 2 ? 0 : 0xFFFFFF; };
  const QString path = dir.filePath("checker.bmp");
  ASSERT_TRUE(WriteBmp24(path.toStdString(), w, h, checker));
  Open(path);
  const QImage shown = Shown();
  ASSERT_EQ(shown.size(), QSize(Device(600), Device(440)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(ArgbToColorRef(shown.pixel(left + x, top + y)), checker(x, y)) << x << "," << y;
  EXPECT_NE(ArgbToColorRef(shown.pixel(left - 1, top)), 0u) << "the margin stays clear";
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
