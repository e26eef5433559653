// The program's resources: the templates' tab order and defaults, the string table, icon 128 in
// both sizes and its .ico file.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <map>

#include "IconArt.h"
#include "Resources.h"

namespace plotmeter::res {
namespace {

TEST(Resources, TheMainWindowTemplatesTabStopsAndDefaultButton) {
  std::vector<int> tabStops;
  int defaults = 0;
  for (const ControlTemplate& c : MainDialog().controls) {
    if (c.style & WS_TABSTOP) tabStops.push_back(c.id);
    if (c.kind == ControlKind::DefPushButton) {
      ++defaults;
      EXPECT_EQ(c.id, IDC_OPEN_GRAPH);
    }
  }
  EXPECT_EQ(tabStops, (std::vector<int>{1000, 1004, 1002, 1005, 1003, 1001}));
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(MainDialog().controls.size(), 36u);
  EXPECT_EQ(MainDialog().menu, &MainMenu());
  EXPECT_EQ(FindDialog(130), &GraphDialog());
  EXPECT_EQ(FindDialog(132), &RotateDialog());
  EXPECT_EQ(FindDialog(133), &MagnifierDialog());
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

}  // namespace
}  // namespace plotmeter::res
