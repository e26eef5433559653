// Bitmaps that ImageMagick, GraphicsMagick, netpbm and Pillow wrote, kept in the tree, against
// the PNG each tool wrote from the same picture (read with Qt).
#include <gtest/gtest.h>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BmpReader.h"
#include "PngReader.h"
#include "TestPicture.h"

namespace plotmeter {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(PLOTMETER_TEST_DATA_DIR) / "bmp" / "writers";

struct Row {
  std::string file, reference;
};

// The rows of the folder's README table that name a bitmap and its reference.
std::vector<Row> ReadTable() {
  std::ifstream in(kFolder / "README.md");
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream cells(line);
    std::string empty, file, reference;
    if (!std::getline(cells, empty, '|') || !empty.empty()) continue;
    std::getline(cells, file, '|');
    std::getline(cells, reference, '|');
    auto trim = [](std::string& s) {
      s.erase(0, s.find_first_not_of(' '));
      s.erase(s.find_last_not_of(' ') + 1);
    };
    trim(file);
    trim(reference);
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".bmp") == 0)
      rows.push_back(Row{file, reference});
  }
  return rows;
}

TEST(BmpWriters, DecodeAsTheirReferences) {
  const std::vector<Row> rows = ReadTable();
  std::set<std::string> listed;
  for (const Row& row : rows) {
    listed.insert(row.file);
    const BmpImage image = LoadBmpFile((kFolder / row.file).string());
    ASSERT_FALSE(image.IsNull()) << row.file << ": " << image.reason;
    const QImage ref = QImage(QString::fromStdString((kFolder / row.reference).string()))
                           .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(ref.isNull()) << row.reference;
    ASSERT_EQ(image.pixels.Width(), ref.width()) << row.file;
    ASSERT_EQ(image.pixels.Height(), ref.height()) << row.file;
    int mismatches = 0;
    for (int y = 0; y < ref.height(); ++y) {
      for (int x = 0; x < ref.width(); ++x) {
        const QRgb want = ref.pixel(x, y);
        const COLORREF got = image.pixels.GetPixel(x, y);
        if (got != MakeColor(qRed(want), qGreen(want), qBlue(want)) && ++mismatches <= 5)
          ADD_FAILURE() << row.file << " (" << x << ", " << y << "): got " << std::hex << got
                        << ", reference " << (want & 0xFFFFFF);
      }
    }
    EXPECT_EQ(mismatches, 0) << row.file;
  }
  EXPECT_GE(rows.size(), 25u);
  for (const auto& entry : fs::directory_iterator(kFolder)) {
    if (entry.path().extension() != ".bmp") continue;
    EXPECT_EQ(listed.count(entry.path().filename().string()), 1u) << entry.path();
  }
}

// Transparent charts written as bitmaps with an alpha mask show as the PNG they came from: the
// same rule puts both on white. A bitmap whose alpha is 0 everywhere shows opaque.
TEST(BmpAlpha, LaidOnWhiteAsPng) {
  const fs::path data = PLOTMETER_TEST_DATA_DIR;
  const testing::Bytes png = testing::ReadBytes(data / "png" / "im-rgba.png");
  const DecodedPicture onWhite = DecodePng(png.data(), png.size());
  ASSERT_FALSE(onWhite.IsNull()) << onWhite.reason;
  const testing::Picture transparent = testing::FromSurface(onWhite.pixels);
  const testing::Picture opaque = testing::ReadPnm(data / "sources" / "chart.ppm");
  const std::pair<const char*, const testing::Picture*> cases[] = {{"im-chart.bmp", &transparent},
                                                                   {"gm-chart.bmp", &transparent},
                                                                   {"vips-chart.bmp", &transparent},
                                                                   {"im-alpha0.bmp", &opaque}};
  for (const auto& [file, expected] : cases) {
    const BmpImage image = LoadBmpFile((data / "bmp" / "alpha" / file).string());
    ASSERT_FALSE(image.IsNull()) << file << ": " << image.reason;
    EXPECT_EQ(testing::FirstDifference(*expected, image.pixels), "") << file;
  }
}

}  // namespace
}  // namespace plotmeter
