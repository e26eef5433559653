// The program's resources: the main window's template at work (its keyboard walk and default
// button), the lookups of templates and strings, icon 128 in both sizes, its .ico file and the
// desktop theme's icons made from it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <map>

#include "Dialog.h"
#include "GuiTest.h"
#include "IconArt.h"
#include "Resources.h"

namespace plotmeter::res {
namespace {

// The main window's template made into a window, with handlers that only record the commands.
class MainWindowOfTheTemplate : public CDialog {
 public:
  MainWindowOfTheTemplate() : CDialog(MainDialog()) {}
  bool OnCommand(int nID, int nCode, bool) override {
    if (nCode != EN_KILLFOCUS) commands.push_back(nID);
    return true;
  }
  // The id of the control with the keyboard focus; 0 for none.
  int FocusedControl() const {
    for (const ControlTemplate& c : Template().controls)
      if (CWnd* control = GetDlgItem(c.id);
          control && control->GetSafeHwnd() == QApplication::focusWidget())
        return c.id;
    return 0;
  }
  std::vector<int> commands;
};

TEST(Resources, TabWalksTheMainWindowAndEnterOpensAGraph) {
  MainWindowOfTheTemplate dlg;
  ASSERT_TRUE(dlg.Create(nullptr));
  QWidget* w = dlg.GetSafeHwnd();
  EXPECT_TRUE(w->isVisible()) << "the template shows its window";
  ASSERT_TRUE(test::Activate(w));
  EXPECT_NE(w->findChild<QMenuBar*>(), nullptr) << "the main menu";
  // Open Graph, then the X values, the Y values, Exit, and round again.
  std::vector<int> walked = {dlg.FocusedControl()};
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked.push_back(dlg.FocusedControl());
  }
  EXPECT_EQ(walked, (std::vector<int>{IDC_OPEN_GRAPH, IDC_XMIN, IDC_XMAX, IDC_YMIN, IDC_YMAX,
                                      IDC_EXIT, IDC_OPEN_GRAPH}));
  // Enter in an edit presses the default button.
  dlg.GetDlgItem(IDC_YMAX)->SetFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dlg.commands, std::vector<int>{IDC_OPEN_GRAPH});
  dlg.DestroyWindow();
}

TEST(Resources, DialogsAndStringsAreFoundByTheirIds) {
  EXPECT_EQ(FindDialog(IDD_DIGITIZER_DIALOG), &MainDialog());
  EXPECT_EQ(FindDialog(130), &GraphDialog());
  EXPECT_EQ(FindDialog(132), &RotateDialog());
  EXPECT_EQ(FindDialog(133), &MagnifierDialog());
  EXPECT_EQ(FindDialog(4242), nullptr);
  std::string text;
  EXPECT_TRUE(LoadString(IDS_ABOUTBOX, text));
  EXPECT_EQ(text, "&About Plotmeter...");
  EXPECT_FALSE(LoadString(4242, text));
  EXPECT_EQ(text, "");
}

TEST(Resources, IconHasBothSizesInTheSixteenColoursWithDarkLettersOnYellow) {
  for (int size : {32, 16}) {
    const QImage image = MainIconImage(size);
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(image.colorCount(), 16);
    std::map<QRgb, int> counts;
    int dark = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb c = image.pixel(x, y);
        EXPECT_EQ(qAlpha(c), 255);
        ++counts[c];
        if (qGray(c) <= 128) ++dark;
      }
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(most->first, qRgb(255, 255, 0)) << "a yellow ground, size " << size;
    EXPECT_GT(dark, size) << "dark letters, size " << size;
  }
  EXPECT_TRUE(MainIconImage(24).isNull());
  EXPECT_EQ(MainIcon()->availableSizes().size(), 2);
}

TEST(Resources, TheIcoFileHoldsTheSameTwoImages) {
  const std::vector<std::uint8_t> bytes = IconFileBytes();
  const QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
  for (int index = 0; index < 2; ++index) {
    // The .ico reader gives the images in file order.
    QImage read;
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "ico");
    ASSERT_TRUE(reader.jumpToImage(index));
    ASSERT_TRUE(reader.read(&read)) << reader.errorString().toStdString();
    const int size = index == 0 ? 32 : 16;
    const QImage art = MainIconImage(size);
    ASSERT_EQ(read.size(), art.size());
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        ASSERT_EQ(read.pixel(x, y) | 0xFF000000u, art.pixel(x, y)) << x << "," << y;
  }
}

// The theme's PNGs as the build wrote them: each pixel of the art repeated factor x factor times.
TEST(Resources, TheThemeIconFilesAreTheArtEnlargedPixelByPixel) {
  struct Case {
    int size, art;
  };
  for (const Case c :
       {Case{16, 16}, Case{32, 32}, Case{48, 16}, Case{64, 32}, Case{128, 32}, Case{256, 32}}) {
    const QString path =
        QStringLiteral(PLOTMETER_THEME_ICON_DIR "/%1x%1/apps/plotmeter.png").arg(c.size);
    const QImage png(path);
    ASSERT_EQ(png.size(), QSize(c.size, c.size)) << path.toStdString();
    const QImage art = MainIconImage(c.art);
    const int factor = c.size / c.art;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x)
        ASSERT_EQ(png.pixel(x, y), art.pixel(x / factor, y / factor))
            << c.size << ": " << x << "," << y;
  }
  EXPECT_TRUE(IconPixelsScaled(24).empty());
  EXPECT_TRUE(IconPixelsScaled(0).empty());
}

// The scalable icon, painted rect by rect in document order, is the 32 x 32 art.
TEST(Resources, TheScalableIconDrawsTheArtOf32Pixels) {
  const QString svg = QString::fromStdString(IconSvg());
  EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 32 32\"")));
  QImage drawn(32, 32, QImage::Format_RGB32);
  drawn.fill(Qt::magenta);  // a colour of no icon
  const QRegularExpression rect(
      QStringLiteral("<rect x=\"(\\d+)\" y=\"(\\d+)\" width=\"(\\d+)\" height=\"(\\d+)\" "
                     "fill=\"#([0-9A-F]{6})\"/>"));
  int rects = 0;
  for (auto it = rect.globalMatch(svg); it.hasNext(); ++rects) {
    const QRegularExpressionMatch m = it.next();
    const QRgb colour = 0xFF000000u | m.captured(5).toUInt(nullptr, 16);
    for (int y = m.captured(2).toInt(); y < m.captured(2).toInt() + m.captured(4).toInt(); ++y)
      for (int x = m.captured(1).toInt(); x < m.captured(1).toInt() + m.captured(3).toInt(); ++x)
        drawn.setPixel(x, y, colour);
  }
  EXPECT_EQ(svg.count(QStringLiteral("<rect")), rects) << "every rect in the expected form";
  const QImage art = MainIconImage(32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(drawn.pixel(x, y), art.pixel(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace plotmeter::res
