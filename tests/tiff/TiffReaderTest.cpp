// The TIFF reader on files the everyday tools wrote (uncompressed, LZW, tiled Deflate, PackBits,
// JPEG, Group 3 and 4 fax; grey and RGB of 8 and 16 bits, palette, CMYK, alpha; several strips,
// separate planes, several pages, oriented), and on cut-short and damaged files.
#include "TiffReader.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "FakeMemory.h"
#include "FakeQuestions.h"
#include "PngReader.h"
#include "TestPicture.h"
#include "ThreadPool.h"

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
  // Grey with unassociated alpha as Pillow shows it, RGB with alpha of unspecified kind as
  // ImageMagick does (Pillow drops that alpha, libtiff takes it as associated): both the sources
  // with their alpha, on white.
  const Picture greyAlpha = png("tiff/reference/im-grey-alpha.png");
  const Picture gmRgba = png("tiff/reference/gm-rgba.png");
  const struct {
    const char* file;
    const Picture* expected;
    int bitsPerPixel;
  } files[] = {
      {"im-rgb.tif", &chart, 24},
      {"im-lzw.tif", &chart, 24},
      {"im-tiled-zip.tif", &chart, 24},
      {"im-grey.tif", &grey, 8},
      {"im-mono-g4.tif", &mono, 1},
      {"im-rgba.tif", &onWhite, 32},
      {"im-orient2.tif", &chart, 24},
      {"im-orient6.tif", &chart, 24},
      {"gm-rgb.tif", &chart, 24},
      {"vips-rgb.tif", &chart, 24},
      {"pillow-rgb.tif", &chart, 24},
      {"im-palette8.tif", &palette8, 8},
      {"im-palette4.tif", &palette4, 4},
      {"im-cmyk.tif", &chart, 32},
      {"im-grey16.tif", &grey, 16},
      {"im-rgb16.tif", &chart, 48},
      {"im-mono-g3.tif", &mono, 1},
      {"im-mono-packbits.tif", &mono, 1},
      {"im-jpeg.tif", &jpeg, 24},
      {"tiffcp-jpeg.tif", &tiffcpJpeg, 24},
      {"im-pages.tif", &chart, 24},
      {"tiffcp-strips.tif", &chart, 24},
      {"tiffcp-separate.tif", &chart, 24},
      {"im-grey-alpha.tif", &greyAlpha, 16},
      {"gm-rgba.tif", &gmRgba, 32},
      {"im-grey-alpha16.tif", &greyAlpha, 32},
      {"im-rgba16.tif", &onWhite, 64},
      {"im-cmyk16.tif", &chart, 64},
      {"im-float.tif", &chart, 96},
      {"im-grey-float.tif", &grey, 32},
      {"im-half.tif", &chart, 48},
      {"pillow-grey32.tif", &grey, 32},
      {"tiffcp-float-tiled.tif", &chart, 96},
      {"tiffcp-cmyk16-tiled.tif", &chart, 64},
      {"tiffcp-grey32-tiled.tif", &grey, 32},
      {"im-float-planes.tif", &chart, 96},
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
  for (const char* file :
       {"im-rgb.tif", "im-lzw.tif", "im-tiled-zip.tif", "im-float.tif", "im-cmyk16.tif"}) {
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

// Offset of the entry of `tag` in the first directory of a little-endian classic TIFF.
std::size_t TagEntry(const Bytes& b, unsigned tag) {
  const auto u16 = [&b](std::size_t at) { return unsigned(b[at] | (b[at + 1] << 8)); };
  const std::size_t ifd = b[4] | (b[5] << 8) | (b[6] << 16) | (std::size_t{b[7]} << 24);
  for (unsigned i = 0; i < u16(ifd); ++i)
    if (u16(ifd + 2 + 12 * i) == tag) return ifd + 2 + 12 * i;
  ADD_FAILURE() << "no tag " << tag;
  return ifd;
}

// A SHORT or LONG tag's value set in place.
void SetTag(Bytes& b, unsigned tag, std::uint32_t value) {
  const std::size_t entry = TagEntry(b, tag);
  for (int i = 0; i < (b[entry + 2] == 3 ? 2 : 4); ++i)
    b[entry + 8 + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The kinds come from the reader's own source and checks, never from libtiff's words.
TEST(TiffReader, RefusesDamagedFilesWithTheirKind) {
  struct Damage {
    const char* name;
    const char* file;
    std::function<void(Bytes&)> apply;
    PictureError error;
  } damages[] = {
      {"no TIFF version", "im-rgb.tif", [](Bytes& b) { b[2] = 41; }, PictureError::NotAPicture},
      {"the first directory's offset pointing at the header", "im-rgb.tif",
       [](Bytes& b) { b[4] = b[5] = b[6] = b[7] = 0; }, PictureError::Damaged},
      // libtiff's message speaks of memory here.
      {"the first directory zeroed", "im-rgb.tif",
       [](Bytes& b) {
         const std::size_t ifd = b[4] | (b[5] << 8) | (b[6] << 16) | (std::size_t{b[7]} << 24);
         const std::size_t n = b[ifd] | (b[ifd + 1] << 8);
         std::fill(b.begin() + ifd, b.begin() + ifd + 2 + 12 * n, 0);
       },
       PictureError::Damaged},
      {"a strip's data beyond the file's end", "im-rgb.tif",
       [](Bytes& b) { SetTag(b, TIFFTAG_STRIPOFFSETS, 0x7FFFFFF0); }, PictureError::Truncated},
      {"floating-point YCbCr", "im-float.tif",
       [](Bytes& b) { SetTag(b, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR); },
       PictureError::NotAPicture},
      {"floating-point samples of 24 bits", "im-grey-float.tif",
       [](Bytes& b) { SetTag(b, TIFFTAG_BITSPERSAMPLE, 24); }, PictureError::NotAPicture},
      // 16384 x 16384 float RGB in one strip of 3 GiB.
      {"a strip beyond libtiff's allocation limit", "im-float.tif",
       [](Bytes& b) {
         SetTag(b, TIFFTAG_IMAGEWIDTH, 16384);
         SetTag(b, TIFFTAG_IMAGELENGTH, 16384);
         SetTag(b, TIFFTAG_ROWSPERSTRIP, 16384);
       },
       PictureError::TooLarge},
  };
  for (const Damage& d : damages) {
    Bytes bytes = testing::ReadBytes(kData + "tiff/" + d.file);
    ASSERT_FALSE(Decode(bytes).IsNull()) << d.file;
    d.apply(bytes);
    testing::FakeQuestions agree(std::uint64_t{1} << 20, true);
    const DecodedPicture picture = DecodeTiff(bytes.data(), bytes.size(), agree);
    EXPECT_TRUE(picture.IsNull()) << d.name;
    EXPECT_EQ(picture.error, d.error) << d.name << ": " << picture.reason;
    EXPECT_FALSE(picture.reason.empty()) << d.name;
  }
}

// A page of 2^31 pixels in one strip of 6 GiB: refused as too large before the question and
// before anything of the picture's size is asked of the memory.
TEST(TiffReader, RefusesAStripBeyondTheLimitBeforeTheQuestionAndTheAllocation) {
  Bytes bytes = testing::ReadBytes(kData + "tiff/im-lzw.tif");  // 8-bit RGB, LZW
  SetTag(bytes, TIFFTAG_IMAGEWIDTH, 46341);
  SetTag(bytes, TIFFTAG_IMAGELENGTH, 46341);
  SetTag(bytes, TIFFTAG_ROWSPERSTRIP, 46341);
  test::FakePixelMemory memory;
  testing::FakeQuestions questions(0, true);
  questions.memory = &memory;
  const DecodedPicture picture = DecodeTiff(bytes.data(), bytes.size(), questions);
  EXPECT_EQ(picture.error, PictureError::TooLarge) << picture.reason;
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(memory.AllocationCount(), 0);
}

// Large 8-bit RGB pages in strips are decoded strip by strip on the pool (on a machine of more
// than one CPU): the pixels are the samples, whatever the strips' height and compression, and
// a fault in a late strip is told as one handle tells it.
struct RgbPage {
  int width = 1283, height = 901;  // 1.16 Mpixel
  std::vector<std::uint8_t> rgb;
  RgbPage() : rgb(static_cast<std::size_t>(width) * height * 3) {
    std::uint32_t noise = 99;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      noise = noise * 1664525u + 1013904223u;
      rgb[i] = static_cast<std::uint8_t>((i / 3 % width) * 5 + (i % 3) * 70 + (noise >> 29));
    }
  }
  Picture Expected() const {
    Picture picture;
    picture.width = width;
    picture.height = height;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
      picture.pixels.push_back(MakeColor(rgb[i], rgb[i + 1], rgb[i + 2]));
    return picture;
  }
};

Bytes WriteTiff(const RgbPage& page, std::uint32_t rowsPerStrip, std::uint16_t compression,
                std::uint16_t predictor) {
  // A file of this process's own: tests may run at the same time.
  const std::string path =
      ::testing::TempDir() + "plotmeter-strips-" + std::to_string(getpid()) + ".tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tif, nullptr);
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  if (predictor != 0) TIFFSetField(tif, TIFFTAG_PREDICTOR, predictor);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(page.width) * 3);
  for (int y = 0; y < page.height; ++y) {
    std::copy_n(page.rgb.begin() + static_cast<std::ptrdiff_t>(y) * page.width * 3, row.size(),
                row.begin());
    EXPECT_EQ(TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0), 1);
  }
  TIFFClose(tif);
  Bytes bytes = testing::ReadBytes(path);
  std::remove(path.c_str());
  return bytes;
}

TEST(TiffReader, LargeRgbPagesInStripsReadExactly) {
  const RgbPage page;
  const struct {
    const char* name;
    std::uint32_t rowsPerStrip;
    std::uint16_t compression, predictor;
  } cases[] = {
      {"LZW, a row a strip, horizontal differencing", 1, COMPRESSION_LZW, 2},
      {"Deflate, 7 rows a strip", 7, COMPRESSION_ADOBE_DEFLATE, 0},
      {"PackBits, 3 rows a strip", 3, COMPRESSION_PACKBITS, 0},
      {"uncompressed, 64 rows a strip, the last one short", 64, COMPRESSION_NONE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = WriteTiff(page, c.rowsPerStrip, c.compression, c.predictor);
    testing::FakeQuestions questions;
    const DecodedPicture picture = DecodeTiff(file.data(), file.size(), questions);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, 24);
    EXPECT_EQ(testing::FirstDifference(page.Expected(), picture.pixels), "");
    // The strips decoded on the pool tell the rows done, each figure once.
    if (ThreadPool::Shared().Threads() >= 2) {
      EXPECT_EQ(testing::RowsToldRiseTo(questions, page.height, false), "");
    }
  }
}

TEST(TiffReader, LargeRgbPagesTellAFaultInALateStripAsOneHandleDoes) {
  const Bytes good = WriteTiff(RgbPage(), 1, COMPRESSION_LZW, 0);
  const std::size_t late = good.size() * 7 / 10;  // strip data: the directory comes after it
  Bytes damaged = good;
  std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(late), 64, 0xFF);
  const DecodedPicture picture = Decode(damaged);
  EXPECT_EQ(picture.error, PictureError::Damaged) << picture.reason;
  // libtiff's own words, as the one handle reading the page reports them.
  EXPECT_EQ(picture.reason, "damaged TIFF: picture: Using code not yet in table");
}

}  // namespace
}  // namespace plotmeter
