// The TIFF reader on files the everyday tools wrote (uncompressed, LZW, tiled Deflate, PackBits,
// JPEG, Group 3 and 4 fax; grey and RGB of 8 and 16 bits, palette, CMYK, alpha; several strips,
// separate planes, several pages, oriented), and on cut-short and damaged files.
#include "TiffReader.h"

#include <gtest/gtest.h>

#include <string>

#include "PngReader.h"
#include "TestPicture.h"

namespace plotmeter {
namespace {

using testing::Bytes;
using testing::Picture;

const std::string kData = std::string(PLOTMETER_TEST_DATA_DIR) + "/";

DecodedPicture Decode(const Bytes& b) { return DecodeTiff(b.data(), b.size()); }

TEST(TiffReader, ReadsTheFilesOfEverydayToolsExactly) {
  const Picture chart = testing::ReadPnm(kData + "sources/chart.ppm");
  const Picture grey = testing::ReadPnm(kData + "sources/chart-grey.pgm");
  const Picture mono = testing::ReadPnm(kData + "sources/chart-mono.pgm");
  // Alpha on white by the PNG reader's rule: the transparent chart as the PNG reader shows it.
  const auto png = [](const std::string& file) {
    const Bytes bytes = testing::ReadBytes(kData + file);
    return testing::FromSurface(DecodePng(bytes.data(), bytes.size()).pixels);
  };
  const Picture onWhite = png("png/im-rgba.png");
  // The palette files as Pillow's own decoder shows them, the JPEG files as libtiff's RGBA
  // interface over libjpeg does (tiff2rgba).
  const Picture palette8 = png("tiff/reference/im-palette8.png");
  const Picture palette4 = png("tiff/reference/im-palette4.png");
  const Picture jpeg = png("tiff/reference/im-jpeg.png");
  const Picture tiffcpJpeg = png("tiff/reference/tiffcp-jpeg.png");
  const struct {
    const char* file;
    const Picture* expected;
    int bitsPerPixel;
  } files[] = {
      {"im-rgb.tif", &chart, 24},          {"im-lzw.tif", &chart, 24},
      {"im-tiled-zip.tif", &chart, 24},    {"im-grey.tif", &grey, 8},
      {"im-mono-g4.tif", &mono, 1},        {"im-rgba.tif", &onWhite, 32},
      {"im-orient2.tif", &chart, 24},      {"im-orient6.tif", &chart, 24},
      {"gm-rgb.tif", &chart, 24},          {"vips-rgb.tif", &chart, 24},
      {"pillow-rgb.tif", &chart, 24},      {"im-palette8.tif", &palette8, 8},
      {"im-palette4.tif", &palette4, 4},   {"im-cmyk.tif", &chart, 32},
      {"im-grey16.tif", &grey, 16},        {"im-rgb16.tif", &chart, 48},
      {"im-mono-g3.tif", &mono, 1},        {"im-mono-packbits.tif", &mono, 1},
      {"im-jpeg.tif", &jpeg, 24},          {"tiffcp-jpeg.tif", &tiffcpJpeg, 24},
      {"im-pages.tif", &chart, 24},        {"tiffcp-strips.tif", &chart, 24},
      {"tiffcp-separate.tif", &chart, 24},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const DecodedPicture picture = LoadTiffFile(kData + "tiff/" + f.file);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, f.bitsPerPixel);
    EXPECT_EQ(testing::FirstDifference(*f.expected, picture.pixels), "");
  }
}

// A cut file is refused as cut, unless all that the page needs is left (the tools write the
// directory after the pixels, some tag values after it).
TEST(TiffReader, RefusesEveryCutShortFileAsTruncated) {
  for (const char* file : {"im-rgb.tif", "im-lzw.tif", "im-tiled-zip.tif"}) {
    SCOPED_TRACE(file);
    const Bytes good = testing::ReadBytes(kData + "tiff/" + file);
    const DecodedPicture whole = Decode(good);
    ASSERT_FALSE(whole.IsNull()) << whole.reason;
    const std::size_t directory = good[4] | (good[5] << 8) | (good[6] << 16) | (good[7] << 24);
    for (std::size_t n = 0; n < good.size(); ++n) {
      const DecodedPicture picture = Decode(Bytes(good.begin(), good.begin() + n));
      if (!picture.IsNull()) {
        ASSERT_GT(n, directory) << "loaded without its directory";
        ASSERT_EQ(testing::FirstDifference(testing::FromSurface(whole.pixels), picture.pixels), "")
            << n;
        continue;
      }
      const PictureError expected = n < 4 ? PictureError::NotAPicture : PictureError::Truncated;
      ASSERT_EQ(picture.error, expected) << n << " bytes: " << picture.reason;
    }
  }
}

TEST(TiffReader, RefusesDamagedFiles) {
  const Bytes good = testing::ReadBytes(kData + "tiff/im-rgb.tif");
  Bytes other = good;
  other[2] = 41;  // no TIFF version
  EXPECT_EQ(Decode(other).error, PictureError::NotAPicture);
  Bytes loop = good;  // the first directory's offset pointing at the header
  loop[4] = 0, loop[5] = 0, loop[6] = 0, loop[7] = 0;
  const DecodedPicture picture = Decode(loop);
  EXPECT_TRUE(picture.IsNull());
  EXPECT_FALSE(picture.reason.empty());
}

}  // namespace
}  // namespace plotmeter
