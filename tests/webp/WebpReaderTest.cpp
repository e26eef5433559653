// The WebP reader on files the everyday tools wrote (lossy, lossless, alpha, animated, a first
// frame at an offset), on cut-short and damaged files, and asking before a large picture.
#include "WebpReader.h"

#include <gtest/gtest.h>

#include <string>

#include "PictureFile.h"
#include "TestPicture.h"

namespace plotmeter {
namespace {

using testing::Bytes;
using testing::Picture;

const std::string kData = std::string(PLOTMETER_TEST_DATA_DIR) + "/";

DecodedPicture Decode(const Bytes& b) {
  return DecodeWebp(b.data(), b.size(), DeclineLoadQuestions());
}

// A reference picture: a PPM source, or a PNG or GIF as Plotmeter's own readers show it.
Picture Reference(const std::string& file) {
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".ppm") == 0)
    return testing::ReadPnm(kData + file);
  return testing::FromSurface(LoadPictureFile(kData + file).pixels);
}

TEST(WebpReader, ReadsTheFilesOfEverydayToolsAsLibwebpsToolsDo) {
  const struct {
    const char* file;
    const char* expected;  // dwebp's decode for lossy files, the source for lossless ones
    int bitsPerPixel;
  } files[] = {
      {"cwebp-lossy.webp", "webp/dwebp/cwebp-lossy.png", 24},
      {"cwebp-alpha.webp", "webp/dwebp/cwebp-alpha.png", 32},
      {"im-grey.webp", "webp/dwebp/im-grey.png", 24},
      {"vips-lossy.webp", "webp/dwebp/vips-lossy.png", 24},
      {"img2webp-lossy.webp", "webp/dwebp/img2webp-lossy.png", 24},
      {"cwebp-lossless.webp", "sources/chart.ppm", 24},
      {"cwebp-lossless-alpha.webp", "png/im-rgba.png", 32},
      // The first frame of an animation, as the GIF it came from shows it.
      {"gif2webp-animated.webp", "gif/im-animated.gif", 24},
      {"webpmux-offset.webp", "gif/im-offset.gif", 24},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const Picture expected = Reference(f.expected);
    ASSERT_FALSE(expected.pixels.empty()) << "no reference";
    const DecodedPicture picture = LoadWebpFile(kData + "webp/" + f.file, DeclineLoadQuestions());
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, f.bitsPerPixel);
    EXPECT_EQ(testing::FirstDifference(expected, picture.pixels), "");
  }
}

// Everything up to the end of the first frame's chunks is needed; later frames are not.
TEST(WebpReader, RefusesEveryCutShortFileAsTruncated) {
  for (const char* file :
       {"cwebp-lossy.webp", "cwebp-lossless.webp", "cwebp-alpha.webp", "webpmux-offset.webp"}) {
    SCOPED_TRACE(file);
    const Bytes good = testing::ReadBytes(kData + "webp/" + file);
    const testing::CutSweep cuts = testing::SweepCuts(Decode, good, 12);
    EXPECT_EQ(cuts.fault, "");
    const std::size_t firstWhole = cuts.firstWhole;
    if (std::string(file) == "webpmux-offset.webp")
      EXPECT_LT(firstWhole, good.size() / 2);
    else
      EXPECT_EQ(firstWhole, good.size());
  }
}

TEST(WebpReader, RefusesDamagedFilesWithTheirKind) {
  const Bytes lossy = testing::ReadBytes(kData + "webp/cwebp-lossy.webp");
  const Bytes lossless = testing::ReadBytes(kData + "webp/cwebp-lossless.webp");
  ASSERT_GT(lossy.size(), 40u);
  ASSERT_GT(lossless.size(), 40u);
  const auto changed = [](Bytes b, std::size_t at, std::uint8_t value) {
    b[at] = value;
    return b;
  };
  const struct {
    const char* name;
    Bytes bytes;
    PictureError error;
  } cases[] = {
      {"another RIFF form", changed(lossy, 11, 'Q'), PictureError::NotAPicture},
      {"a RIFF size below its first chunk's", changed(lossy, 4, 8), PictureError::Damaged},
      // After the chunk header and the frame tag, the key frame's start code 9d 01 2a.
      {"no key frame start code", changed(lossy, 23, 0), PictureError::Damaged},
      {"no lossless signature", changed(lossless, 20, 0), PictureError::Damaged},
      {"a lossless version beyond 0", changed(lossless, 24, 0xFF), PictureError::Damaged},
  };
  for (const auto& c : cases) {
    const DecodedPicture picture = Decode(c.bytes);
    EXPECT_TRUE(picture.IsNull()) << c.name;
    EXPECT_EQ(picture.error, c.error) << c.name << ": " << picture.reason;
    EXPECT_FALSE(picture.reason.empty()) << c.name;
  }
}

}  // namespace
}  // namespace plotmeter
