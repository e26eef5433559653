// Opening picture files by their content: each reader's files under other names, what no
// reader takes, files that are not there, and PNG and JPEG pictures of 20000 x 20000 pixels.
#include "PictureFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeQuestions.h"
#include "TestPicture.h"
#include "ThreadPool.h"

namespace plotmeter {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

const std::string kData = PLOTMETER_TEST_DATA_DIR;

// A 2 x 1 24-bit bitmap: a red pixel, then a blue one.
Bytes TinyBmp() {
  Bytes b(54 + 8, 0);
  const auto put32 = [&b](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 1);
  b[26] = 1, b[28] = 24;
  const std::uint8_t pixels[] = {0, 0, 255, 255, 0, 0, 0, 0};  // blue, green, red per pixel
  std::copy(std::begin(pixels), std::end(pixels), b.begin() + 54);
  return b;
}

TEST(PictureFile, TheContentDecidesTheReader) {
  const testing::TempFolder folder;
  const Bytes png = testing::ReadBytes(kData + "/png/im-palette.png");
  const Bytes jpeg = testing::ReadBytes(kData + "/jpeg/im-grey.jpg");
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  const Bytes gif = testing::ReadBytes(kData + "/gif/im-chart.gif");
  ASSERT_FALSE(gif.empty());
  const Bytes heic = testing::ReadBytes(kData + "/heif/heif-enc.heic");
  ASSERT_FALSE(heic.empty());
  const struct Case {
    const char* name;
    Bytes bytes;
    PictureError error;
    int bitsPerPixel;
  } cases[] = {
      {"chart.bmp", png, PictureError::None, 8},
      {"chart.png", jpeg, PictureError::None, 8},
      {"chart.jpg", TinyBmp(), PictureError::None, 24},
      {"chart", png, PictureError::None, 8},
      {"moving.bmp", gif, PictureError::None, 6},
      {"scan.png", testing::ReadBytes(kData + "/tiff/im-lzw.tif"), PictureError::None, 24},
      {"paper.jpg", testing::ReadBytes(kData + "/pdf/hand-vector.pdf"), PictureError::None, 24},
      {"web.png", testing::ReadBytes(kData + "/webp/cwebp-alpha.webp"), PictureError::None, 32},
      {"photo.jpg", heic, PictureError::None, 24},
      {"half.heic", Bytes(heic.begin(), heic.begin() + heic.size() / 2), PictureError::Truncated,
       0},
      {"half.gif", Bytes(gif.begin(), gif.begin() + 10), PictureError::Truncated, 0},
      {"notes.bmp", Bytes{'B', 'a', 'r'}, PictureError::NotAPicture, 0},
      {"empty.png", Bytes{}, PictureError::Truncated, 0},
      {"signature.png", Bytes(png.begin(), png.begin() + 8), PictureError::Truncated, 0},
      {"half.jpg", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), PictureError::Truncated, 0},
  };
  for (const Case& c : cases) {
    testing::WriteBytes(folder / c.name, c.bytes);
    const DecodedPicture picture = LoadPictureFile((folder / c.name).string());
    EXPECT_EQ(picture.error, c.error) << c.name << ": " << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, c.bitsPerPixel) << c.name;
    EXPECT_EQ(picture.IsNull(), c.error != PictureError::None) << c.name;
  }
  const DecodedPicture bmp = LoadPictureFile((folder / "chart.jpg").string());
  ASSERT_FALSE(bmp.IsNull());
  EXPECT_EQ(bmp.pixels.GetPixel(0, 0), MakeColor(255, 0, 0));
  EXPECT_EQ(bmp.pixels.GetPixel(1, 0), MakeColor(0, 0, 255));
  // A document with nobody to ask: its first page at the default resolution.
  const DecodedPicture pdf = LoadPictureFile((folder / "paper.jpg").string());
  EXPECT_EQ(pdf.page, 1);
  EXPECT_EQ(pdf.dotsPerInch, PageChoice::kDefaultDotsPerInch);
  EXPECT_EQ(pdf.pixels.Width(), 836);
}

TEST(PictureFile, RefusesWhatIsNoFileAsMissing) {
  const testing::TempFolder folder;
  fs::create_directory(folder / "folder.png");
  for (const fs::path& path : {folder / "absent.png", folder / "folder.png"}) {
    const DecodedPicture picture = LoadPictureFile(path.string());
    EXPECT_TRUE(picture.IsNull()) << path;
    EXPECT_EQ(picture.error, PictureError::Missing) << path << ": " << picture.reason;
  }
}

// Every reader asks about a load above the large-picture threshold once it knows the stored
// sides and its working memory (RefuseBeforeAllocating); a No cancels the load, a Yes gives the
// picture as if unasked. The question names the picture's pixels and, where the library works in
// memory of its own beside them, that too.
TEST(PictureFile, EveryReaderAsksBeforeTakingALargePicture) {
  const testing::TempFolder folder;
  const struct Case {
    const char* file;
    bool turned;   // stored turned by a quarter: the question names the stored sides
    bool working;  // the library works in memory beside the picture's pixels
  } cases[] = {
      {"bmp/writers/im-rgb9.bmp", false, false},
      {"bmp/writers/im-colours11-rle.bmp", false, false},
      {"png/im-palette.png", false, false},
      {"png/im-interlaced.png", false, false},
      {"jpeg/im-grey.jpg", false, false},
      {"jpeg/cjpeg-sample-1x4.jpg", false, false},
      {"jpeg/cjpeg-progressive-1x4.jpg", false, true},  // the coefficients
      {"gif/im-chart.gif", false, false},
      {"tiff/im-lzw.tif", false, true},  // the strips
      {"webp/webpmux-offset.webp", false, false},
      {"heif/heif-enc-63x47.heic", false, true},  // libheif's planes
      {"orientation/orient-6.jpg", true, false},
      {"orientation/orient-6.png", true, false},
      {"pdf/pillow-chart.pdf", false, true},  // room to draw aside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = kData + "/" + c.file;
    const DecodedPicture unasked = LoadPictureFile(path);
    ASSERT_FALSE(unasked.IsNull()) << unasked.reason;
    const int w = c.turned ? unasked.pixels.Height() : unasked.pixels.Width();
    const int h = c.turned ? unasked.pixels.Width() : unasked.pixels.Height();
    const std::uint64_t pixels = std::uint64_t{4} * w * h;
    testing::FakeQuestions any(0, true);
    ASSERT_FALSE(LoadPictureFile(path, any).IsNull());
    ASSERT_EQ(any.asked.size(), 1u);
    EXPECT_EQ(any.asked[0].pictureBytes, pixels);
    EXPECT_EQ(any.asked[0].bytes, pixels + any.asked[0].workingBytes);
    EXPECT_EQ(any.asked[0].workingBytes > 0, c.working) << any.asked[0].workingBytes;
    const std::uint64_t bytes = any.asked[0].bytes;

    testing::FakeQuestions at(bytes);
    EXPECT_FALSE(LoadPictureFile(path, at).IsNull());
    EXPECT_TRUE(at.asked.empty()) << "a picture of just the threshold is not asked about";

    for (bool agree : {false, true}) {
      testing::FakeQuestions over(bytes - 1, agree);
      const DecodedPicture picture = LoadPictureFile(path, over);
      ASSERT_EQ(over.asked.size(), 1u);
      EXPECT_EQ(over.asked[0].width, w);
      EXPECT_EQ(over.asked[0].height, h);
      EXPECT_EQ(over.asked[0].bytes, bytes);
      EXPECT_EQ(picture.IsNull(), !agree);
      EXPECT_EQ(picture.error, agree ? PictureError::None : PictureError::Cancelled)
          << picture.reason;
      if (agree) {
        EXPECT_EQ(testing::FirstDifference(testing::FromSurface(unasked.pixels), picture.pixels),
                  "");
      }
    }
  }
}

// A w x h JPEG of a smooth colour ramp, encoded by TurboJPEG.
Bytes RampJpeg(int w, int h) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<unsigned char>(i / 3 % static_cast<std::size_t>(w) + i % 3 * 60);
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  Bytes bytes;
  if (tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0) == 0)
    bytes.assign(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(tj);
  return bytes;
}

// The readers that decode row by row tell the questions how many rows are done as they go,
// rising to the picture's rows; those that decode on several threads tell each figure once, in
// whatever order the threads come.
TEST(PictureFile, ReadersThatDecodeRowByRowTellTheRowsDoneRisingToTheirRows) {
  const testing::TempFolder folder;
  testing::WriteBytes(folder / "bands.jpg", RampJpeg(1280, 1024));  // decoded in bands
  const struct Case {
    std::string file;
    bool inOrder;
  } cases[] = {
      {kData + "/png/im-palette.png", true},              // rows turned into pixels on the pool
      {kData + "/png/im-rgba.png", true},                 // rows laid on white as they come
      {kData + "/png/im-interlaced.png", true},           // seven passes, told as rows of the whole
      {kData + "/jpeg/im-progressive-no-end.jpg", true},  // through the libjpeg API
      {(folder / "bands.jpg").string(), false},
      {kData + "/bmp/writers/im-rgb9.bmp", false},  // chunks of rows on the pool
      {kData + "/gif/im-chart.gif", true},
      {kData + "/webp/cwebp-lossy.webp", true},  // a part of the data at a time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // With one thread the JPEG is decoded by TurboJPEG whole, which tells no rows.
    if (!c.inOrder && c.file.find(".jpg") != std::string::npos &&
        ThreadPool::Shared().Threads() < 2)
      continue;
    testing::FakeQuestions questions;
    const DecodedPicture picture = LoadPictureFile(c.file, questions);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(testing::RowsToldRiseTo(questions, picture.pixels.Height(), c.inOrder), "");
  }
}

// --- the largest pictures -------------------------------------------------------------------

constexpr int kSide = 20000;
constexpr std::uint8_t kGrey = 200;

[[noreturn]] void AbortOnError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng while writing a fixture: %s\n", message);
  std::abort();
}

// A kSide x kSide grey PNG, all kGrey but a black first pixel, written row by row.
void WriteLargePng(const fs::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, AbortOnError, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(kSide, kGrey);
  row[0] = 0;
  png_write_row(png, row.data());
  row[0] = kGrey;
  for (int y = 1; y < kSide; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The same picture as a grey JPEG.
void WriteLargeJpeg(const fs::path& path) {
  Bytes bytes;
  {
    std::vector<unsigned char> grey(std::size_t{kSide} * kSide, kGrey);
    grey[0] = 0;
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(
        tjCompress2(tj, grey.data(), kSide, 0, kSide, TJPF_GRAY, &jpeg, &size, TJSAMP_GRAY, 100, 0),
        0)
        << tjGetErrorStr2(tj);
    bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
  }
  testing::WriteBytes(path, bytes);
}

// One test for both, so that only one picture of 1.6 GB is in memory at a time.
TEST(PictureFile, LoadsPngAndJpegOf20000By20000Pixels) {
  const testing::TempFolder folder;
  WriteLargePng(folder / "large.png");
  WriteLargeJpeg(folder / "large.jpg");
  for (const char* name : {"large.png", "large.jpg"}) {
    SCOPED_TRACE(name);
    // Agreed to, whatever share of this machine's memory it takes.
    testing::FakeQuestions agree(0, true);
    const DecodedPicture picture = LoadPictureFile((folder / name).string(), agree);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    ASSERT_EQ(picture.pixels.Width(), kSide);
    ASSERT_EQ(picture.pixels.Height(), kSide);
    EXPECT_EQ(picture.bitsPerPixel, 8);
    const COLORREF grey = MakeColor(kGrey, kGrey, kGrey);
    // JPEG's loss blurs the black pixel into its block: look beyond it.
    EXPECT_LT(picture.pixels.GetPixel(0, 0) & 0xFF, 100u);
    EXPECT_EQ(picture.pixels.GetPixel(kSide - 1, 0), grey);
    EXPECT_EQ(picture.pixels.GetPixel(kSide / 2, kSide / 2), grey);
    EXPECT_EQ(picture.pixels.GetPixel(0, kSide - 1), grey);
    EXPECT_EQ(picture.pixels.GetPixel(kSide - 1, kSide - 1), grey);
  }
}

}  // namespace
}  // namespace plotmeter
