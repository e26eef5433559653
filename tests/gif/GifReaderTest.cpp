// The GIF reader on files the everyday tools wrote (plain, interlaced, transparent, at an
// offset, animated), on small files built here byte by byte, and on cut-short files.
#include "GifReader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <functional>
#include <string>
#include <vector>

#include "TestPicture.h"

namespace plotmeter {
namespace {

using testing::Bytes;
using testing::Picture;

const std::string kData = std::string(PLOTMETER_TEST_DATA_DIR) + "/";

DecodedPicture Decode(const Bytes& b) { return DecodeGif(b.data(), b.size()); }

Picture White(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(std::size_t(width) * height, 0xFFFFFF);
  return p;
}

// Qt's own GIF reader, an independent decode, gives the reference: its first frame, laid on
// white by the rule every reader follows.
Picture ReadWithQt(const std::string& path) {
  QImageReader reader(QString::fromStdString(path), "gif");
  const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
  Picture picture;
  if (image.isNull()) return picture;
  picture.width = image.width();
  picture.height = image.height();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int a = qAlpha(p);
      const auto onWhite = [a](int c) {
        return std::uint8_t((c * a + 255 * (255 - a) + 127) / 255);
      };
      picture.pixels.push_back(MakeColor(onWhite(qRed(p)), onWhite(qGreen(p)), onWhite(qBlue(p))));
    }
  }
  return picture;
}

TEST(GifReader, ReadsTheFilesOfEverydayToolsAsQtDoes) {
  const struct {
    const char* file;
    int bitsPerPixel;
  } files[] = {
      {"im-chart.gif", 6},      {"gm-chart.gif", 6},    {"pillow-chart.gif", 6},
      {"im-interlaced.gif", 6}, {"im-animated.gif", 6}, {"im-transparent.gif", 6},
      {"im-offset.gif", 5},     {"im-grey.gif", 6},     {"gm-mono.gif", 1},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const std::string path = kData + "gif/" + f.file;
    const Picture expected = ReadWithQt(path);
    ASSERT_FALSE(expected.pixels.empty()) << "Qt did not read the file";
    const DecodedPicture picture = LoadGifFile(path);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, f.bitsPerPixel);
    EXPECT_EQ(testing::FirstDifference(expected, picture.pixels), "");
  }
}

// Pillow keeps the chart's few colours: its file shows the chart itself.
TEST(GifReader, ShowsALosslessFileAsItsSource) {
  const DecodedPicture picture = LoadGifFile(kData + "gif/pillow-chart.gif");
  ASSERT_FALSE(picture.IsNull()) << picture.reason;
  EXPECT_EQ(testing::FirstDifference(testing::ReadPnm(kData + "sources/chart.ppm"), picture.pixels),
            "");
  // The transparent colour is white: the red curve of the chart, and nothing else.
  const DecodedPicture opaque = LoadGifFile(kData + "gif/im-chart.gif");
  const DecodedPicture transparent = LoadGifFile(kData + "gif/im-transparent.gif");
  ASSERT_FALSE(opaque.IsNull() || transparent.IsNull());
  int turnedWhite = 0;
  for (std::size_t i = 0; i < opaque.pixels.PixelCount(); ++i) {
    const COLORREF was = opaque.pixels.Data()[i], is = transparent.pixels.Data()[i];
    if (was == is) continue;
    ASSERT_EQ(is, 0xFFFFFFu) << i;
    EXPECT_EQ(was, MakeColor(230, 20, 30)) << i;
    ++turnedWhite;
  }
  EXPECT_GT(turnedWhite, 100);
}

// A file built byte by byte: a screen of width x height, a global colour table of two entries
// (black, white) unless `globalTable` is false, then one frame with the given descriptor and
// LZW data (minimum code size 2).
struct Built {
  int width = 1, height = 1;
  bool globalTable = true;
  int left = 0, top = 0, frameWidth = 1, frameHeight = 1;
  int codeSize = 2;                      // the LZW minimum code size
  Bytes lzw = {0x02, 0x4C, 0x01, 0x00};  // clear, pixel 1, end of information
  Bytes before;                          // records before the frame
};

Bytes Build(const Built& b) {
  auto put16 = [](Bytes& out, int v) {
    out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, b.width);
  put16(out, b.height);
  out.insert(out.end(), {std::uint8_t(b.globalTable ? 0x80 : 0x00), 0, 0});
  if (b.globalTable) out.insert(out.end(), {0, 0, 0, 255, 255, 255});
  out.insert(out.end(), b.before.begin(), b.before.end());
  out.push_back(0x2C);
  put16(out, b.left);
  put16(out, b.top);
  put16(out, b.frameWidth);
  put16(out, b.frameHeight);
  out.push_back(0x00);
  out.push_back(static_cast<std::uint8_t>(b.codeSize));
  out.insert(out.end(), b.lzw.begin(), b.lzw.end());
  out.push_back(0x3B);
  return out;
}

TEST(GifReader, LaysTheFrameOnTheScreen) {
  struct Case {
    const char* name;
    Built built;
    Picture want;
  } cases[] = {
      {"one white pixel", {}, White(1, 1)},
      {"at (2, 1) on a 4 x 3 screen, the rest white",
       [] {
         Built b;
         b.width = 4, b.height = 3, b.left = 2, b.top = 1;
         b.lzw = {0x02, 0x44, 0x01, 0x00};  // clear, pixel 0 (black), end
         return b;
       }(),
       [] {
         Picture p = White(4, 3);
         p.At(2, 1) = 0;
         return p;
       }()},
      {"a frame beyond the screen, clipped",
       [] {
         Built b;
         b.width = 2, b.height = 2, b.left = 5, b.top = 5;
         return b;
       }(),
       White(2, 2)},
      {"a screen of 0 x 0 takes the frame's edges",
       [] {
         Built b;
         b.width = 0, b.height = 0, b.left = 1, b.top = 0;
         b.lzw = {0x02, 0x44, 0x01, 0x00};
         return b;
       }(),
       [] {
         Picture p = White(2, 1);
         p.At(1, 0) = 0;
         return p;
       }()},
      {"entry 0 transparent in a graphic control extension",
       [] {
         Built b;
         b.lzw = {0x02, 0x44, 0x01, 0x00};  // black
         // Flags "transparent", no delay, transparent index 0, block terminator.
         b.before = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00};
         return b;
       }(),
       White(1, 1)},
  };
  for (const Case& c : cases) {
    const DecodedPicture picture = Decode(Build(c.built));
    ASSERT_FALSE(picture.IsNull()) << c.name << ": " << picture.reason;
    EXPECT_EQ(testing::FirstDifference(c.want, picture.pixels), "") << c.name;
  }
}

TEST(GifReader, RefusesDamagedFilesWithTheirKind) {
  struct Case {
    const char* name;
    std::function<void(Built&)> change;
    PictureError error;
  } cases[] = {
      {"a pixel beyond the two-entry table",
       [](Built& b) {
         b.lzw = {0x02, 0x5C, 0x01, 0x00};
       },  // clear, pixel 3, end
       PictureError::Damaged},
      {"no colour table", [](Built& b) { b.globalTable = false; }, PictureError::Damaged},
      {"a code before any clear code that is no entry",
       [](Built& b) {
         b.lzw = {0x02, 0x07, 0x00, 0x00};
       },  // code 7, then 0
       PictureError::Damaged},
      // Whole, up to its terminator and trailer, but no GIF codes so.
      {"an LZW code size above 8", [](Built& b) { b.codeSize = 9; }, PictureError::Damaged},
      {"an LZW code size of 12", [](Built& b) { b.codeSize = 12; }, PictureError::Damaged},
  };
  for (const Case& c : cases) {
    Built built;
    c.change(built);
    const DecodedPicture picture = Decode(Build(built));
    EXPECT_TRUE(picture.IsNull()) << c.name;
    EXPECT_EQ(picture.error, c.error) << c.name << ": " << picture.reason;
    EXPECT_FALSE(picture.reason.empty()) << c.name;
  }
  const Bytes other = {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(Decode(other).error, PictureError::NotAPicture);
}

// Everything up to the first frame's data terminator is needed; the trailer and later frames
// are not read.
TEST(GifReader, RefusesEveryCutShortFileAsTruncated) {
  for (const char* file : {"im-chart.gif", "im-interlaced.gif", "im-animated.gif"}) {
    SCOPED_TRACE(file);
    const Bytes good = testing::ReadBytes(kData + "gif/" + file);
    const testing::CutSweep cuts = testing::SweepCuts(Decode, good, 6);
    EXPECT_EQ(cuts.fault, "");
    const std::size_t firstWhole = cuts.firstWhole;
    // A single frame needs all but the trailer.
    if (std::string(file) != "im-animated.gif")
      EXPECT_EQ(firstWhole, good.size() - 1);
    else
      EXPECT_LT(firstWhole, good.size() / 2 + 200);
  }
}

}  // namespace
}  // namespace plotmeter
