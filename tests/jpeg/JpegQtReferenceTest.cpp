// The JPEG reader against Qt's own JPEG reader on the everyday tools' files: the same library
// decodes both ways, so YCbCr and grey must agree exactly; CMYK differs by Qt's truncation of
// C * K / 255 where we round, at most 1.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>

#include <string>

#include "JpegReader.h"
#include "TestPicture.h"

namespace plotmeter {
namespace {

using testing::Picture;

Picture ReadWithQt(const std::string& path) {
  QImageReader reader(QString::fromStdString(path), "jpeg");
  const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
  Picture picture;
  if (image.isNull()) return picture;
  picture.width = image.width();
  picture.height = image.height();
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      picture.pixels.push_back(MakeColor(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
  }
  return picture;
}

TEST(JpegReader, AgreesWithQtOnTheFilesOfEverydayTools) {
  const struct {
    const char* file;
    int maxError;
  } files[] = {
      {"im-baseline.jpg", 0},
      {"im-progressive.jpg", 0},
      {"im-grey.jpg", 0},
      {"im-cmyk.jpg", 1},
      {"gm-baseline.jpg", 0},
      {"netpbm-baseline.jpg", 0},
      {"netpbm-progressive.jpg", 0},
      {"netpbm-grey.jpg", 0},
      {"pillow-baseline.jpg", 0},
      {"pillow-progressive.jpg", 0},
      {"pillow-cmyk.jpg", 1},
      {"cjpeg-sample-1x4.jpg", 0},
      {"cjpeg-sample-2x2-1x1-2x1.jpg", 0},
      {"cjpeg-progressive-1x4.jpg", 0},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::string path = std::string(PLOTMETER_TEST_DATA_DIR) + "/jpeg/" + f.file;
    const Picture expected = ReadWithQt(path);
    ASSERT_FALSE(expected.pixels.empty()) << "Qt did not read the file";
    const DecodedPicture picture = LoadJpegFile(path);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    const Picture actual = testing::FromSurface(picture.pixels);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    EXPECT_LE(testing::CompareChannels(expected, actual).max, f.maxError);
  }
}

}  // namespace
}  // namespace plotmeter
