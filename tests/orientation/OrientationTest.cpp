// Exif orientation: the tag read from Exif data, the eight ways of turning a picture upright,
// and the PNG and JPEG readers showing the everyday tools' tagged files upright.
#include "Orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeMemory.h"
#include "JpegReader.h"
#include "PngReader.h"
#include "TestPicture.h"
#include "WebpReader.h"

namespace plotmeter {
namespace {

using testing::Bytes;

const std::string kData = std::string(PLOTMETER_TEST_DATA_DIR) + "/";

// Exif data whose first IFD holds `entries` 12-byte entries (tag, type, count, value), written
// in the given byte order, and the IFD at `ifdOffset`.
struct Entry {
  unsigned tag, type;
  std::uint32_t count, value;
};
Bytes Exif(bool little, const std::vector<Entry>& entries, std::uint32_t ifdOffset = 8) {
  Bytes b;
  const auto put16 = [&](unsigned v) {
    if (little)
      b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    else
      b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
  };
  const auto put32 = [&](std::uint32_t v) {
    if (little) {
      put16(v & 0xFFFF), put16(v >> 16);
    } else {
      put16(v >> 16), put16(v & 0xFFFF);
    }
  };
  b.insert(b.end(), {std::uint8_t(little ? 'I' : 'M'), std::uint8_t(little ? 'I' : 'M')});
  put16(42);
  put32(ifdOffset);
  put16(static_cast<unsigned>(entries.size()));
  for (const Entry& e : entries) {
    put16(e.tag), put16(e.type), put32(e.count);
    if (e.type == 3) {
      put16(e.value), put16(0);  // a SHORT sits in the first half of the value field
    } else {
      put32(e.value);
    }
  }
  put32(0);  // no next IFD
  return b;
}

TEST(ExifOrientation, ReadsTheTagOrFallsBackToAsStored) {
  const Entry width{0x0100, 4, 1, 640}, make{0x010F, 2, 4, 0x00414141};
  struct Case {
    const char* name;
    Bytes exif;
    int expected;
  } cases[] = {
      {"little-endian 6 after other tags", Exif(true, {width, make, {0x0112, 3, 1, 6}}), 6},
      {"big-endian 8", Exif(false, {{0x0112, 3, 1, 8}}), 8},
      {"big-endian 2", Exif(false, {width, {0x0112, 3, 1, 2}}), 2},
      {"little-endian 1", Exif(true, {{0x0112, 3, 1, 1}}), 1},
      {"no orientation tag", Exif(true, {width, make}), 1},
      {"value 0", Exif(true, {{0x0112, 3, 1, 0}}), 1},
      {"value 9", Exif(false, {{0x0112, 3, 1, 9}}), 1},
      {"a LONG, not a SHORT", Exif(true, {{0x0112, 4, 1, 6}}), 1},
      {"two values", Exif(true, {{0x0112, 3, 2, 6}}), 1},
      {"IFD beyond the data", Exif(true, {{0x0112, 3, 1, 6}}, 4000), 1},
      {"IFD offset at the end", Exif(true, {{0x0112, 3, 1, 6}}, 0xFFFFFFFF), 1},
      {"not TIFF", Bytes{'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0}, 1},
      {"empty", Bytes{}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadExifOrientation(c.exif.data(), c.exif.size()), c.expected) << c.name;

  // Entries cut short: the tag counts only when its whole entry is there.
  const Bytes whole = Exif(true, {width, {0x0112, 3, 1, 6}});
  const std::size_t entryEnd = 8 + 2 + 2 * 12;
  EXPECT_EQ(ReadExifOrientation(whole.data(), entryEnd), 6);
  for (std::size_t size = 0; size < entryEnd; ++size)
    EXPECT_EQ(ReadExifOrientation(whole.data(), size), 1) << size << " bytes";
}

// A 3 x 2 picture of pixels 1 to 6, and each orientation's picture, row by row.
TEST(OrientPicture, TurnsAndMirrorsAsTheTagSays) {
  //  1 2 3
  //  4 5 6
  struct Case {
    int orientation, width, height;
    std::vector<COLORREF> shown;
  } cases[] = {
      {1, 3, 2, {1, 2, 3, 4, 5, 6}}, {2, 3, 2, {3, 2, 1, 6, 5, 4}}, {3, 3, 2, {6, 5, 4, 3, 2, 1}},
      {4, 3, 2, {4, 5, 6, 1, 2, 3}}, {5, 2, 3, {1, 4, 2, 5, 3, 6}}, {6, 2, 3, {4, 1, 5, 2, 6, 3}},
      {7, 2, 3, {6, 3, 5, 2, 4, 1}}, {8, 2, 3, {3, 6, 2, 5, 1, 4}}, {0, 3, 2, {1, 2, 3, 4, 5, 6}},
      {9, 3, 2, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    PixelSurface stored = PixelSurface::Allocate(3, 2);
    for (int i = 0; i < 6; ++i) stored.Data()[i] = static_cast<COLORREF>(i + 1);
    const PixelSurface shown = OrientPicture(std::move(stored), c.orientation);
    ASSERT_FALSE(shown.IsNull());
    EXPECT_EQ(shown.Width(), c.width) << c.orientation;
    EXPECT_EQ(shown.Height(), c.height) << c.orientation;
    EXPECT_EQ(std::vector<COLORREF>(shown.Data(), shown.Data() + shown.PixelCount()), c.shown)
        << "orientation " << c.orientation;
  }
}

// Larger than a tile either way, so that the tiles' edges are crossed.
TEST(OrientPicture, TurnsPicturesOfManyTiles) {
  const int w = 131, h = 70;
  PixelSurface stored = PixelSurface::Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) stored.SetPixel(x, y, static_cast<COLORREF>(y * 1000 + x));
  const PixelSurface shown = OrientPicture(std::move(stored), 6);
  ASSERT_EQ(shown.Width(), h);
  ASSERT_EQ(shown.Height(), w);
  // Turned clockwise: the stored left column, bottom to top, is the shown top row.
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < h; ++x)
      ASSERT_EQ(shown.GetPixel(x, y), static_cast<COLORREF>((h - 1 - x) * 1000 + y))
          << x << "," << y;
}

TEST(OrientPicture, RefusedMemoryGivesNoPicture) {
  test::FakePixelMemory memory;
  PixelSurface stored = PixelSurface::Allocate(4, 3);
  memory.FailAllocationAfter(0);
  EXPECT_TRUE(OrientPicture(std::move(stored), 8, memory).IsNull());
  EXPECT_TRUE(memory.AllocationFaultInjected());
}

TEST(OrientedFiles, PngShowsTheChartUpright) {
  const testing::Picture chart = testing::ReadPnm(kData + "sources/chart.ppm");
  for (int n = 1; n <= 8; ++n) {
    const Bytes file =
        testing::ReadBytes(kData + "orientation/orient-" + std::to_string(n) + ".png");
    const DecodedPicture picture = DecodePng(file.data(), file.size());
    ASSERT_FALSE(picture.IsNull()) << n << ": " << picture.reason;
    EXPECT_EQ(testing::FirstDifference(chart, picture.pixels), "") << "orientation " << n;
  }
}

// Where the tools put the tag in PNG and WebP: ImageMagick's eXIf chunk after the image data and
// its WebP EXIF chunk, and webpmux's EXIF chunk of exiftool's Exif data, bare or after
// "Exif\0\0" (ImageMagick's Exif profile). Lossless, each shows as chart.ppm.
TEST(OrientedFiles, PngAndWebpShowTheChartUprightWhereToolsPutTheTag) {
  const testing::Picture chart = testing::ReadPnm(kData + "sources/chart.ppm");
  for (const char* name : {"im-orient-6.png", "im-orient-6.webp", "webpmux-orient-3.webp",
                           "webpmux-exif-header-orient-8.webp"}) {
    SCOPED_TRACE(name);
    const Bytes file = testing::ReadBytes(kData + "orientation/" + name);
    const DecodedPicture picture =
        HasPngSignature(file.data(), file.size())
            ? DecodePng(file.data(), file.size())
            : DecodeWebp(file.data(), file.size(), DeclineLoadQuestions());
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(testing::FirstDifference(chart, picture.pixels), "");
  }
  // An eXIf chunk with a bad CRC is dropped, as libpng drops it: the picture stays as stored.
  Bytes file = testing::ReadBytes(kData + "orientation/im-orient-6.png");
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::size_t length =
        (std::size_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    if (std::string(file.begin() + at + 4, file.begin() + at + 8) == "eXIf") {
      file[at + 8 + length] ^= 0x01;
      break;
    }
    at += 12 + length;
  }
  const DecodedPicture picture = DecodePng(file.data(), file.size());
  ASSERT_FALSE(picture.IsNull()) << picture.reason;
  EXPECT_EQ(picture.pixels.Width(), 48);
}

TEST(OrientedFiles, JpegShowsTheChartUpright) {
  const Bytes uprightFile = testing::ReadBytes(kData + "orientation/upright.jpg");
  const testing::Picture upright =
      testing::FromSurface(DecodeJpeg(uprightFile.data(), uprightFile.size()).pixels);
  for (int n = 1; n <= 8; ++n) {
    const std::string name = std::to_string(n) + ".jpg";
    const Bytes tagged = testing::ReadBytes(kData + "orientation/orient-" + name);
    const Bytes untagged = testing::ReadBytes(kData + "orientation/stored-" + name);
    const DecodedPicture picture = DecodeJpeg(tagged.data(), tagged.size());
    ASSERT_FALSE(picture.IsNull()) << n << ": " << picture.reason;
    ASSERT_EQ(picture.pixels.Width(), 64) << n;
    ASSERT_EQ(picture.pixels.Height(), 48) << n;
    // Near the upright chart (a wrong turn or mirror differs by whole axes and curves)...
    const testing::ChannelError error =
        testing::CompareChannels(upright, testing::FromSurface(picture.pixels));
    EXPECT_LE(error.max, 12) << n;
    EXPECT_LE(error.mean, 0.5) << n;
    // ...and exactly the untagged file's pixels, placed.
    const PixelSurface placed =
        OrientPicture(DecodeJpeg(untagged.data(), untagged.size()).pixels, n);
    EXPECT_EQ(testing::FirstDifference(testing::FromSurface(placed), picture.pixels), "") << n;
  }
}

TEST(OrientedFiles, UntaggedJpegStaysAsStored) {
  const Bytes file = testing::ReadBytes(kData + "orientation/stored-6.jpg");
  const DecodedPicture picture = DecodeJpeg(file.data(), file.size());
  EXPECT_EQ(picture.pixels.Width(), 48);
  EXPECT_EQ(picture.pixels.Height(), 64);
}

}  // namespace
}  // namespace plotmeter
