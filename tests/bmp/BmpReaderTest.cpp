// The bitmap reader on small files built here: pixel formats, RLE streams, refused headers,
// truncation at every length, a large picture, and the file entry point.
#include "BmpReader.h"

#include "BmpWriter.h"
#include "FakeMemory.h"
#include "FakeQuestions.h"
#include "MemoryProbe.h"
#include "SharedData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace plotmeter {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Offsets of the fields of the file header and of the 40-byte info header.
enum : std::size_t {
  // The info header starts at byte 14, so each info-header offset is 14 plus the field's place in
  // that header: the width, 4 bytes in, is at 18. The offsets also fit the 64-byte OS/2 header,
  // which begins with the same fields, but not the 12-byte core header, whose sides are 16 bits
  // wide.
  kBfSize = 2,
  kOffBits = 10,
  kHeaderSize = 14,
  // RefusesAtTheFirstFaultInTheFilesOrder has local constants named kWidth and kHeight, which hide
  // these two offsets there and hold the picture's sides instead.
  kWidth = 18,
  kHeight = 22,
  kPlanes = 26,
  kBitCount = 28,
  kCompression = 30,
  kSizeImage = 34,
  kXDensity = 38,
  kYDensity = 42,
  kClrUsed = 46
};

using test::Put16;
using test::Put32;

// A layout with its pixel data; 8 bits per pixel unless changed.
struct Spec : test::BmpLayout {
  // The body sets the depth because bpp belongs to the base, which a member initialiser list
  // cannot reach. Tests of other depths assign it afterwards.
  Spec() { bpp = 8; }
  Bytes bits;
};

// The bits must already be in stored form: rows in the file's order and padded to 4 bytes, or a
// complete RLE stream.
Bytes MakeBmp(const Spec& s) { return test::BmpFile(s, s.bits); }

// Leaves out the third argument of DecodeBmp, the questions; the two tests of very large pictures
// call DecodeBmp themselves to pass their own.
BmpImage Decode(const Bytes& b) { return DecodeBmp(b.data(), b.size()); }

// Row 0 is the top of the picture whichever way the file stores its rows. The result is a copy, so
// it can be compared with a plain list of colours, and it is empty for a null surface, whose width
// is 0.
std::vector<COLORREF> TopRow(const BmpImage& image) {
  return std::vector<COLORREF>(image.pixels.Row(0), image.pixels.Row(0) + image.pixels.Width());
}

// Each of the four colours has three different channel values, so a decoder that exchanged two
// channels would give a different colour and fail the comparison.
constexpr COLORREF kA = MakeColor(10, 20, 30), kB = MakeColor(200, 100, 50);
constexpr COLORREF kC = MakeColor(1, 2, 3), kD = MakeColor(4, 5, 6);

// One row of each pixel format, with the channel scaling the masks call for.
TEST(BmpDecode, PixelFormats) {
  // One row per format. The picture is made as wide as `want` is long, so padding in `row` is
  // stored but never compared.
  struct Case {
    const char* name;
    int bpp;
    std::uint32_t compression;
    // Red, green and blue, in that order; empty where the format needs none. In the 10-10-10 case
    // the stored word is 0x3FF80001: red 0x3FF gives 255, green 0x200 gives 512 * 255 / 1023 =
    // 127.6, rounded to 128, and blue 1 gives 0.25, rounded to 0.
    std::vector<std::uint32_t> masks;
    std::vector<COLORREF> palette;
    Bytes row;  // padded to 4 bytes
    // Nine pixels in the 1 bpp case carry the row into a second byte: 0xA0 is 10100000 and 0x80
    // starts with a 1, so the indexes are 1 0 1 0 0 0 0 0 and then 1. In the 5-5-5 case the pixel
    // 0x8000 has just the unused bit set and must be black.
    std::vector<COLORREF> want;
  } cases[] = {
      {"1 bpp, most significant bit first",
       1,
       0,
       {},
       {kA, kB},
       {0xA0, 0x80, 0, 0},
       {kB, kA, kB, kA, kA, kA, kA, kA, kB}},
      {"4 bpp, high nibble first", 4, 0, {}, {kA, kB, kC, kD}, {0x12, 0x30, 0, 0}, {kB, kC, kD}},
      {"8 bpp", 8, 0, {}, {kA, kB, kC}, {2, 0, 1, 0}, {kC, kA, kB}},
      {"16 bpp 5-5-5, top bit unused",
       16,
       0,
       {},
       {},
       {0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80, 0, 0},
       {0xFFFFFF, MakeColor(0, 0, 8), 0}},
      {"16 bpp 5-6-5",
       16,
       3,
       {0xF800, 0x07E0, 0x001F},
       {},
       {0xFF, 0xFF, 0xE0, 0x07, 0x20, 0x00, 0, 0},
       {0xFFFFFF, MakeColor(0, 255, 0), MakeColor(0, 4, 0)}},
      {"16 bpp one bit a channel",
       16,
       3,
       {0x1, 0x2, 0x4},
       {},
       {0x05, 0x00, 0x02, 0x00},
       {MakeColor(255, 0, 255), MakeColor(0, 255, 0)}},
      {"24 bpp, blue green red",
       24,
       0,
       {},
       {},
       {1, 2, 3, 4, 5, 6, 0, 0},
       {MakeColor(3, 2, 1), MakeColor(6, 5, 4)}},
      {"32 bpp, top byte unused", 32, 0, {}, {}, {1, 2, 3, 0xFF}, {MakeColor(3, 2, 1)}},
      {"32 bpp 10-10-10 scaled with rounding",
       32,
       3,
       {0x3FF00000, 0x000FFC00, 0x000003FF},
       {},
       {0x01, 0x00, 0xF8, 0x3F},
       {MakeColor(255, 128, 0)}},
  };
  for (const Case& c : cases) {
    Spec s;
    s.width = static_cast<std::int32_t>(c.want.size());
    s.height = 1;
    s.bpp = c.bpp;
    s.compression = c.compression;
    s.masks = c.masks;
    s.palette = c.palette;
    s.bits = c.row;
    const BmpImage image = Decode(MakeBmp(s));
    // A refusal ends the test here, with the decoder's reason in the message, because the
    // comparisons below need a picture.
    ASSERT_FALSE(image.IsNull()) << c.name << ": " << image.reason;
    EXPECT_EQ(image.error, PictureError::None) << c.name;
    EXPECT_EQ(image.bitsPerPixel, c.bpp) << c.name;
    EXPECT_EQ(TopRow(image), c.want) << c.name;
  }
}

// Decodes the same 16 bytes twice with just the height's sign changed. A row is 6 bytes padded to
// 8, and each pixel has three equal bytes, so channel order cannot affect the result and a failure
// points at the row order.
TEST(BmpDecode, RowOrderFollowsTheHeightsSign) {
  Spec s;
  s.width = 2;
  s.bpp = 24;
  s.bits = {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0};  // first row stored, then second
  s.height = 2;
  BmpImage up = Decode(MakeBmp(s));
  s.height = -2;
  BmpImage down = Decode(MakeBmp(s));
  ASSERT_FALSE(up.IsNull());
  ASSERT_FALSE(down.IsNull());
  EXPECT_EQ(up.pixels.GetPixel(0, 0), 0x030303u);  // bottom-up: the first row stored is the bottom
  EXPECT_EQ(up.pixels.GetPixel(1, 1), 0x020202u);
  EXPECT_EQ(down.pixels.GetPixel(0, 0), 0x010101u);
  EXPECT_EQ(down.pixels.GetPixel(1, 1), 0x040404u);
}

TEST(BmpDecode, CoreAndOs2HeadersWithShortPalettes) {
  Spec s;
  s.width = 4;
  s.height = 1;
  s.bits = {0, 1, 2, 1};
  s.palette = {kA, kB, kC};  // fewer than 256 entries: the pixel offset bounds the palette
  // The 12-byte and 16-byte headers end at the bit count and have no field for the number of
  // palette entries; the 64-byte header has one. The same short palette must come out of all
  // three.
  for (std::uint32_t headerSize : {12u, 16u, 64u}) {
    s.headerSize = headerSize;
    const BmpImage image = Decode(MakeBmp(s));
    ASSERT_FALSE(image.IsNull()) << headerSize << ": " << image.reason;
    EXPECT_EQ(TopRow(image), (std::vector<COLORREF>{kA, kB, kC, kB})) << headerSize;
  }
}

// Every row padding (widths 1 to 9) at every depth, stored bottom-up and top-down.
TEST(BmpDecode, RowsAtEveryPadding) {
  // Eight entries serve the three indexed depths: at 4 and 8 bpp `value` gives indexes 0 to 7, at
  // 1 bpp just 0 and 1.
  const std::vector<COLORREF> palette = {kA, kB, kC, kD, 0xFFFFFF, 0x123456, 0, 0x00FF00};
  // Scales 0..31 to 0..255, rounded to the nearest: adding 15, half of 31, before the division
  // does the rounding. 1 gives 270 / 31 = 8 and 31 gives 7920 / 31 = 255.
  auto scale5 = [](std::uint32_t v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); };
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    // Nine widths go through each possible padding at 24 bpp: rows of 3, 6, 9 and 12 bytes need 1,
    // 2, 3 and 0 bytes to reach a multiple of 4, and then the pattern repeats.
    for (int width = 1; width <= 9; ++width) {
      // `value` counts y from the top for both signs. StoreRows has to lay out the rows as the
      // height's sign asks, and the same expected picture then serves both files.
      for (int height : {3, -3}) {
        Spec s;
        s.width = width;
        s.height = height;
        s.bpp = bpp;
        if (bpp <= 8) s.palette = palette;
        // Index, 5-5-5 pixel or colour at (x, y), and the colour it stands for.
        auto value = [bpp](int x, int y) -> std::uint32_t {
          if (bpp == 1) return (x + y) & 1;
          // Moving down a row shifts the indexes by 3, so neighbouring rows differ and a row taken
          // from the wrong place shows up.
          if (bpp <= 8) return (x + 3 * y) % 8;
          // Red is x and green is y, at most 8 and 2, so both fit in 5 bits and the unused top bit
          // stays 0. Blue is full, which is why `colour` expects 255 there.
          if (bpp == 16) return (std::uint32_t(x) << 10) | (std::uint32_t(y) << 5) | 31u;
          // The largest values, at x = 8 and y = 2, are 160, 80 and 11, so no cast loses anything
          // and each position has a colour of its own.
          return MakeColor(static_cast<std::uint8_t>(20 * x), static_cast<std::uint8_t>(40 * y),
                           static_cast<std::uint8_t>(x + y + 1));
        };
        // Works out the expected colour from the same `value` that was stored, without going
        // through the decoder. Red needs no mask after the shift because bit 15 is 0 in these
        // pixels.
        auto colour = [&](int x, int y) -> COLORREF {
          const std::uint32_t v = value(x, y);
          if (bpp <= 8) return palette[v];
          if (bpp == 16) return MakeColor(scale5(v >> 10), scale5((v >> 5) & 31), 255);
          return v;
        };
        s.bits = test::StoreRows(s, value);
        const BmpImage image = Decode(MakeBmp(s));
        ASSERT_FALSE(image.IsNull()) << bpp << " bpp, width " << width << ": " << image.reason;
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < width; ++x)
            ASSERT_EQ(image.pixels.GetPixel(x, y), colour(x, y))
                << bpp << " bpp, " << width << " x " << height << " at " << x << ", " << y;
      }
    }
  }
}

// Alpha under the header's alpha mask is laid on white as PNG transparency is, each channel
// (c * a + 255 * (255 - a) + 127) / 255; without an alpha mask of its own the alpha is left out.
TEST(BmpDecode, AlphaMaskLaysTransparencyOnWhite) {
  // Bytes B, G, R, A of four pixels: opaque red, half-transparent blue, a grey at alpha 9, and
  // fully transparent black.
  const Bytes argb = {0, 0, 255, 255, 255, 0, 0, 128, 100, 100, 100, 9, 0, 0, 0, 0};
  // By the formula above, the blue pixel's red channel is (0 * 128 + 255 * 127 + 127) / 255 = 127,
  // while its blue stays 255. The grey is (100 * 9 + 255 * 246 + 127) / 255 = 250. Alpha 0 leaves
  // pure white, whatever the stored colour.
  const std::vector<COLORREF> onWhite = {MakeColor(255, 0, 0), MakeColor(127, 127, 255),
                                         MakeColor(250, 250, 250), MakeColor(255, 255, 255)};
  // The same four pixels with the alpha byte disregarded, so the fully transparent black shows as
  // black instead of white.
  const std::vector<COLORREF> opaque = {MakeColor(255, 0, 0), MakeColor(0, 0, 255),
                                        MakeColor(100, 100, 100), 0};
  auto spec = [&](std::uint32_t headerSize, std::uint32_t compression,
                  std::vector<std::uint32_t> masks) {
    Spec s;
    s.headerSize = headerSize;
    s.width = 4;
    s.height = 1;
    s.bpp = 32;
    s.compression = compression;
    s.masks = std::move(masks);
    s.bits = argb;
    return s;
  };
  // In the order red, green, blue, alpha. The stored bytes B, G, R, A read as a little-endian word
  // give 0xAARRGGBB, so the masks run from the high colour byte down, with alpha on top.
  const std::vector<std::uint32_t> bgra = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  // 4-4-4-4 in 16 bits: alpha 15, 8, 1 and 0 of 15 (255, 136, 17 and 0), the third over grey
  // 6 of 15 (102).
  Spec argb4444;
  argb4444.headerSize = 124;
  argb4444.width = 4;
  argb4444.height = 1;
  argb4444.bpp = 16;
  argb4444.compression = 3;
  argb4444.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
  // The little-endian pixels are 0xFF00, 0x800F, 0x1666 and 0x0000. The second is blue at alpha
  // 136: its red is (255 * 119 + 127) / 255 = 119. The third is grey 102 at alpha 17: (102 * 17 +
  // 255 * 238 + 127) / 255 = 245.
  argb4444.bits = {0x00, 0xFF, 0x0F, 0x80, 0x66, 0x16, 0x00, 0x00};
  // An alpha mask that is 0, overlaps a colour mask or has a gap makes the picture opaque but does
  // not refuse it. The same faults in a colour mask are refused, as RefusesDamagedHeaders checks.
  // With compression 0 the masks have no say at all.
  struct Case {
    const char* name;
    Spec spec;
    std::vector<COLORREF> want;
  } cases[] = {
      {"V5 header (ImageMagick, libvips)", spec(124, 3, bgra), onWhite},
      {"V4 header (GraphicsMagick)", spec(108, 3, bgra), onWhite},
      {"56-byte header", spec(56, 3, bgra), onWhite},
      {"16 bits, 4-4-4-4",
       argb4444,
       {MakeColor(255, 0, 0), MakeColor(119, 119, 255), MakeColor(245, 245, 245),
        MakeColor(255, 255, 255)}},
      {"40-byte header: three masks, no alpha", spec(40, 3, {0xFF0000, 0xFF00, 0xFF}), opaque},
      {"52-byte header: no alpha mask", spec(52, 3, {0xFF0000, 0xFF00, 0xFF}), opaque},
      {"alpha mask 0", spec(124, 3, {0xFF0000, 0xFF00, 0xFF, 0}), opaque},
      {"alpha mask over green", spec(124, 3, {0xFF0000, 0xFF00, 0xFF, 0xFFFF00}), opaque},
      {"alpha mask not contiguous", spec(124, 3, {0xFF0000, 0xFF00, 0xFF, 0xF0F00000}), opaque},
      {"BI_RGB: the top byte is unused", spec(124, 0, bgra), opaque},
  };
  for (const Case& c : cases) {
    const BmpImage image = Decode(MakeBmp(c.spec));
    ASSERT_FALSE(image.IsNull()) << c.name << ": " << image.reason;
    EXPECT_EQ(TopRow(image), c.want) << c.name;
  }
}

// Header kinds, palettes and offsets as the files of other writers lay them out.
TEST(BmpDecode, HeaderKindsPalettesAndOffsets) {
  // Three palette entries for an 8 bpp picture, with an index row that uses each of them. The row
  // is 4 bytes long and needs no padding.
  auto indexed = [](std::uint32_t headerSize) {
    Spec s;
    s.headerSize = headerSize;
    s.width = 4;
    s.height = 1;
    s.palette = {kA, kB, kC};
    s.bits = {0, 1, 2, 1};
    return s;
  };
  // Red, green, blue and black in 16 bits, 5-6-5.
  auto rgb565 = [](std::uint32_t headerSize) {
    Spec s;
    s.headerSize = headerSize;
    s.width = 4;
    s.height = 1;
    s.bpp = 16;
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    // Little-endian words 0xF800, 0x07E0, 0x001F and 0: each channel full in turn, so a mask read
    // from the wrong place changes at least one pixel.
    s.bits = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x00, 0x00};
    return s;
  };
  // The same colours in 32 bits with an alpha mask, and alpha 0 everywhere: the byte unused.
  auto rgba32 = [](std::uint32_t headerSize) {
    // Alpha that is 0 in the whole picture is taken as unused; otherwise this row would come out
    // white. In AlphaMaskLaysTransparencyOnWhite the pixel with alpha 0 does turn white, because
    // other pixels there have alpha. The decision therefore depends on the whole picture, not on
    // one pixel.
    Spec s;
    s.headerSize = headerSize;
    s.width = 4;
    s.height = 1;
    s.bpp = 32;
    s.compression = 3;
    s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    s.bits = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    return s;
  };
  const std::vector<COLORREF> abcb = {kA, kB, kC, kB};
  const std::vector<COLORREF> rgbk = {MakeColor(255, 0, 0), MakeColor(0, 255, 0),
                                      MakeColor(0, 0, 255), 0};
  struct Case {
    const char* name;
    Spec spec;
    std::function<void(Bytes&)> change;  // of the written file, or null
    std::vector<COLORREF> want;          // the one row
  } cases[] = {
      {"40-byte header", indexed(40), nullptr, abcb},
      {"V4 header", indexed(108), nullptr, abcb},
      {"V5 header", indexed(124), nullptr, abcb},
      {"masks inside a 52-byte header", rgb565(52), nullptr, rgbk},
      {"masks after a 40-byte header", rgb565(40), nullptr, rgbk},
      {"alpha 0 everywhere in a 56-byte header: opaque", rgba32(56), nullptr, rgbk},
      {"alpha 0 everywhere in a V4 header: opaque", rgba32(108), nullptr, rgbk},
      {"alpha 0 everywhere in a V5 header: opaque", rgba32(124), nullptr, rgbk},
      {"bit fields ignore a palette",
       [&] {
         Spec s = rgb565(40);
         // Puts two entries between the masks and the pixels. Pixels taken straight from the end
         // of the masks would be these entries' bytes instead of the row.
         s.palette = {kD, kD};
         return s;
       }(),
       nullptr, rgbk},
      {"24 bits skip a palette",
       [] {
         Spec s;
         s.width = 2;
         s.height = 1;
         s.bpp = 24;
         s.palette = {kD, kD, kD};
         s.bits = {1, 2, 3, 4, 5, 6, 0, 0};
         return s;
       }(),
       nullptr,
       {MakeColor(3, 2, 1), MakeColor(6, 5, 4)}},
      {"masks in the top 24 bits",
       [] {
         Spec s;
         s.width = 1;
         s.height = 1;
         s.bpp = 32;
         s.compression = 3;
         s.masks = {0xFF000000, 0xFF0000, 0xFF00};
         // Read as a little-endian word, the bytes are 0x01020300. The masks pick 1, 2 and 3 from
         // its upper three bytes, and the lowest byte belongs to no channel.
         s.bits = {0, 3, 2, 1};
         return s;
       }(),
       nullptr,
       {MakeColor(1, 2, 3)}},
      {"a 1-entry palette",
       [] {
         Spec s;
         s.width = 4;
         s.height = 1;
         s.bpp = 1;
         s.palette = {kA};
         // Every bit is 0, so the one entry is enough; an index of 1 would lie beyond the palette.
         s.bits = {0, 0, 0, 0};
         return s;
       }(),
       nullptr,
       {kA, kA, kA, kA}},
      {"300 entries, of which the first 256 are the palette",
       [] {
         Spec s;
         s.width = 2;
         s.height = 1;
         s.palette.assign(300, kB);
         // Index 255 is the last one an 8-bit pixel can name. The 44 further entries, 176 bytes,
         // still lie between it and the pixels and have to be skipped.
         s.palette[255] = kC;
         s.bits = {255, 0, 0, 0};
         return s;
       }(),
       nullptr,
       {kC, kB}},
      {"pixel offset past a gap", indexed(40),
       [](Bytes& b) {
         // Takes the low two bytes of the field, which are enough for headers and a palette this
         // small. It must be read before the field is rewritten below.
         const std::uint32_t offBits = b[kOffBits] | b[kOffBits + 1] << 8;
         // The filler 0xEE is 238, far beyond the three palette entries, so pixels read from the
         // gap would be refused as bad indexes instead of passing by chance.
         b.insert(b.begin() + offBits, 7, 0xEE);
         Put32(b, kOffBits, offBits + 7);
         // Keeps the file-size field true for the longer file, so that the moved pixel offset is
         // the one thing this case tries out.
         Put32(b, kBfSize, static_cast<std::uint32_t>(b.size()));
       },
       abcb},
  };
  for (const Case& c : cases) {
    Bytes file = MakeBmp(c.spec);
    if (c.change) c.change(file);
    const BmpImage image = Decode(file);
    ASSERT_FALSE(image.IsNull()) << c.name << ": " << image.reason;
    EXPECT_EQ(image.bitsPerPixel, c.spec.bpp) << c.name;
    EXPECT_EQ(TopRow(image), c.want) << c.name;
  }
}

// RLE streams on small pictures; rows of `want` from the top, one palette index a character.
TEST(BmpDecode, RleStreams) {
  const std::vector<COLORREF> palette = {kA, kB, kC, kD};
  constexpr PictureError kDamaged = PictureError::Damaged, kTruncated = PictureError::Truncated;
  struct Case {
    const char* name;
    // The padded width decides how far a run may go. Four pixels at 8 bpp fill a 32-bit word, so
    // width 4 leaves no room and width 5 allows runs up to 8 pixels. At 4 bpp a word holds 8
    // pixels, so widths 3 and 5 both allow 8. A delta, unlike a run, may not land in the padding.
    int bpp, width, height;
    // Rows come from the bottom. In the first case {4, 1} gives 1111, {0, 0} ends the line, {2, 2,
    // 2, 3} gives 2233, and after another end of line {0, 3, 0, 1, 2, 0} copies three indexes and
    // a filler byte that keeps the stream on 16-bit boundaries. {1, 3} completes 0123 and {0, 1}
    // ends the bitmap.
    Bytes stream;
    // In the delta case {1, 3} sets the bottom-left pixel and leaves the position at column 1. {0,
    // 2, 2, 1} moves 2 right and 1 up, and {1, 2} sets column 3 of the middle row. The pixels
    // jumped over show entry 0.
    std::vector<std::string> want;  // empty: refused
    // Damaged is for a stream that leaves its bounds or names a missing palette entry, even in the
    // padding where nobody would see it. Truncated is for data that stops before the last pixel or
    // in the middle of a command. A stream that stops right after the last pixel loads.
    PictureError refused = PictureError::None;
  } cases[] = {
      {"runs, absolute run, end of line",
       8,
       4,
       3,
       {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 0, 3, 0, 1, 2, 0, 1, 3, 0, 1},
       {"0123", "2233", "1111"}},
      {"delta skips pixels, which show entry 0",
       8,
       4,
       3,
       {1, 3, 0, 2, 2, 1, 1, 2, 0, 1},
       {"0000", "0002", "3000"}},
      {"end of bitmap at once", 8, 4, 3, {0, 1}, {"0000", "0000", "0000"}},
      {"early end of line", 8, 4, 2, {1, 1, 0, 0, 2, 2, 0, 1}, {"2200", "1000"}},
      {"data ends after the last pixel, no marker", 8, 2, 2, {2, 1, 0, 0, 2, 3}, {"33", "11"}},
      {"run into the row's padding", 8, 5, 1, {8, 1, 0, 1}, {"11111"}},
      {"runs that end in the padding", 8, 5, 1, {4, 2, 3, 1, 0, 1}, {"22221"}},
      {"absolute run into the padding",
       8,
       5,
       2,
       {0, 8, 0, 1, 2, 3, 0, 1, 2, 3, 0, 0, 5, 2, 0, 1},
       {"22222", "01230"}},
      {"data ends before the last pixel", 8, 4, 3, {4, 1, 0, 0}, {}, kTruncated},
      {"run past the right edge, no padding", 8, 4, 3, {5, 1, 0, 1}, {}, kDamaged},
      {"run past the padding", 8, 5, 1, {9, 1, 0, 1}, {}, kDamaged},
      {"runs that add up past the padding", 8, 5, 1, {5, 1, 4, 1, 0, 1}, {}, kDamaged},
      {"run after a full row, no end of line", 8, 4, 3, {4, 1, 1, 1, 0, 1}, {}, kDamaged},
      {"absolute run past the right edge", 8, 4, 3, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}, {}, kDamaged},
      {"absolute run past the padding",
       8,
       5,
       1,
       {0, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1},
       {},
       kDamaged},
      {"delta past the right edge", 8, 4, 3, {0, 2, 5, 0, 0, 1}, {}, kDamaged},
      {"delta into the padding", 8, 5, 3, {0, 2, 6, 0, 0, 1}, {}, kDamaged},
      {"delta past the top", 8, 4, 3, {0, 2, 0, 4, 0, 1}, {}, kDamaged},
      {"run above the top row", 8, 4, 3, {0, 2, 0, 3, 1, 1, 0, 1}, {}, kDamaged},
      {"end of line past the top", 8, 4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {}, kDamaged},
      {"run index beyond the palette", 8, 4, 3, {1, 7, 0, 1}, {}, kDamaged},
      {"index beyond the palette in the padding", 8, 5, 1, {5, 1, 3, 7, 0, 1}, {}, kDamaged},
      {"absolute index beyond the palette", 8, 4, 3, {0, 3, 0, 1, 9, 0, 0, 1}, {}, kDamaged},
      {"data ends inside a delta", 8, 4, 3, {0, 2, 1}, {}, kTruncated},
      {"data ends inside an absolute run", 8, 4, 3, {0, 4, 1, 2}, {}, kTruncated},
      {"RLE4 alternating run, odd absolute run padded",
       4,
       5,
       2,
       {5, 0x12, 0, 0, 0, 5, 0x01, 0x23, 0x00, 0x00, 0, 1},
       {"01230", "12121"}},
      {"RLE4 unused second nibble is not checked", 4, 5, 1, {1, 0x1F, 0, 1}, {"10000"}},
      {"RLE4 used second nibble beyond the palette", 4, 5, 1, {2, 0x1F, 0, 1}, {}, kDamaged},
      {"RLE4 run into the padding", 4, 5, 1, {8, 0x12, 0, 1}, {"12121"}},
      {"RLE4 absolute run into the padding",
       4,
       3,
       1,
       {0, 8, 0x01, 0x23, 0x01, 0x23, 0, 1},
       {"012"}},
      {"RLE4 run past the padding", 4, 5, 1, {9, 0x12, 0, 1}, {}, kDamaged},
  };
  for (const Case& c : cases) {
    Spec s;
    s.width = c.width;
    s.height = c.height;
    s.bpp = c.bpp;
    // RLE8 is compression 1 and RLE4 is 2, and each is valid just with its own depth, so the depth
    // settles the compression.
    s.compression = c.bpp == 8 ? 1 : 2;
    s.palette = palette;
    s.bits = c.stream;
    const BmpImage image = Decode(MakeBmp(s));
    // An empty `want` marks a stream that must be refused. `continue` goes on to the next case,
    // since there are no pixels to compare.
    if (c.want.empty()) {
      EXPECT_TRUE(image.IsNull()) << c.name;
      EXPECT_EQ(image.error, c.refused) << c.name << ": " << image.reason;
      continue;
    }
    ASSERT_FALSE(image.IsNull()) << c.name << ": " << image.reason;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(image.pixels.GetPixel(x, y), palette[c.want[y][x] - '0'])
            << c.name << " at " << x << ", " << y;
  }
}

// RLE8 greyscale with a V4 header and RLE4, as ImageMagick and GraphicsMagick write them: each
// row encoded to its 32-bit boundary, the padding pixels carried on as runs or absolute runs.
TEST(BmpDecode, RleRowsEncodedIntoTheirPadding) {
  for (int bpp : {8, 4}) {
    const int levels = 1 << bpp;
    std::vector<std::uint32_t> grey(static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i) {
      // Spreads the levels over 0..255: at 8 bpp the grey equals the index, at 4 bpp it is 17
      // times the index, so 15 gives 255. Each index has a different grey, so a wrong index always
      // shows.
      const auto v = static_cast<std::uint8_t>(i * 255 / (levels - 1));
      grey[static_cast<std::size_t>(i)] = MakeColor(v, v, v);
    }
    const int pixelsPerWord = 32 / bpp;
    for (int width = 1; width <= 9; ++width) {
      // Rounds the width up to a whole number of 32-bit words: width 5 gives 8 at both depths,
      // width 9 gives 12 at 8 bpp and 16 at 4 bpp.
      const int padded = (width + pixelsPerWord - 1) / pixelsPerWord * pixelsPerWord;
      // Row 0 one grey throughout (a run), row 1 all different (an absolute run), row 2 pairs.
      auto index = [&](int x, int y) {
        // Row 1 never repeats an index within a row: at 4 bpp up to 16 pixels step by 7, which
        // shares no factor with 16, and at 8 bpp the largest value is 11 * 7 + 1 = 78.
        const int v = y == 0 ? 5 : y == 1 ? x * 7 + 1 : x / 2 * 3 + 2;
        return static_cast<std::uint8_t>(v % levels);
      };
      std::vector<std::vector<std::uint8_t>> rows(3);
      // Fills the rows to the padded width, not the picture's, so the encoder carries its runs on
      // into the padding. The comparison below stops at the picture's own width.
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < padded; ++x) rows[static_cast<std::size_t>(y)].push_back(index(x, y));
      Spec s;
      s.headerSize = 108;
      s.width = width;
      s.height = 3;
      s.bpp = bpp;
      s.compression = bpp == 8 ? 1 : 2;
      s.palette = grey;
      s.bits = test::EncodeRle(bpp, rows);
      const BmpImage image = Decode(MakeBmp(s));
      ASSERT_FALSE(image.IsNull()) << "RLE" << bpp << " width " << width << ": " << image.reason;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(image.pixels.GetPixel(x, y), grey[index(x, y)])
              << "RLE" << bpp << " width " << width << " at " << x << ", " << y;

      // One pixel more than the padding is a run outside the picture.
      rows[0].push_back(rows[0].back());
      s.bits = test::EncodeRle(bpp, rows);
      EXPECT_EQ(Decode(MakeBmp(s)).error, PictureError::Damaged)
          << "RLE" << bpp << " width " << width;
    }
  }
}

// A valid file of 70 bytes that the refusal cases change: 54 bytes of headers, two palette entries
// and two rows of four indexes. The first stored row is the bottom one, and the last byte is the
// top right pixel. Adding a row or a palette index of 2 is enough to make it invalid.
Bytes Base8() {
  Spec s;
  s.width = 4;
  s.height = 2;
  s.palette = {kA, kB};
  s.bits = {0, 1, 0, 1, 1, 0, 1, 0};
  return MakeBmp(s);
}

// The masks follow the 54 bytes of headers, red at 54, green at 58 and blue at 62, and one 4-byte
// row follows them. The cases that change masks write to these offsets directly.
Bytes Base16Bitfields() {
  Spec s;
  s.width = 2;
  s.height = 1;
  s.bpp = 16;
  s.compression = 3;
  s.masks = {0xF800, 0x07E0, 0x001F};
  s.bits = {0, 0, 0, 0};
  return MakeBmp(s);
}

// A valid file with the 64-byte header, under which some compression numbers mean something else:
// 3 is Huffman coding and 4 is RLE24, where the other headers have bit fields and JPEG.
Bytes Os2Base() {
  Spec s;
  s.headerSize = 64;
  s.width = 4;
  s.height = 1;
  s.palette = {kA, kB};
  s.bits = {0, 1, 0, 1};
  return MakeBmp(s);
}

// Each row changes one thing in a valid file; the kind and the reason say which check refused
// it.
TEST(BmpDecode, RefusesDamagedHeaders) {
  struct Case {
    const char* name;
    // Builds a fresh file for each case, so one case's change cannot reach the next.
    Bytes (*base)();
    std::function<void(Bytes&)> change;
    // A part of the refusal's text. Several cases share a kind, so the text is what shows that the
    // intended check refused the file and not an earlier one.
    const char* reason;
    // NotAPicture covers a wrong signature and the variants the reader does not take; Damaged
    // covers fields that contradict each other or the format; Truncated means that the file ends
    // too soon; TooLarge is for sides over the limit. The most negative height has no positive
    // counterpart in 32 bits and still has to end as TooLarge.
    PictureError kind;
  } cases[] = {
      {"OS/2 bitmap array", Base8, [](Bytes& b) { b[1] = 'A'; }, "signature",
       PictureError::NotAPicture},
      {"planes 2", Base8, [](Bytes& b) { Put16(b, kPlanes, 2); }, "planes", PictureError::Damaged},
      {"width 0", Base8, [](Bytes& b) { Put32(b, kWidth, 0); }, "width", PictureError::Damaged},
      {"negative width", Base8, [](Bytes& b) { Put32(b, kWidth, static_cast<std::uint32_t>(-4)); },
       "width", PictureError::Damaged},
      {"height 0", Base8, [](Bytes& b) { Put32(b, kHeight, 0); }, "height", PictureError::Damaged},
      {"width beyond the side limit", Base8, [](Bytes& b) { Put32(b, kWidth, (1u << 20) + 1); },
       "larger than", PictureError::TooLarge},
      {"most negative height", Base8, [](Bytes& b) { Put32(b, kHeight, 0x80000000u); },
       "larger than", PictureError::TooLarge},
      {"bit count 30000", Base8, [](Bytes& b) { Put16(b, kBitCount, 30000); }, "bit count",
       PictureError::Damaged},
      {"2 bpp", Base8, [](Bytes& b) { Put16(b, kBitCount, 2); }, "Windows CE",
       PictureError::NotAPicture},
      {"64 bpp", Base8, [](Bytes& b) { Put16(b, kBitCount, 64); }, "64 bits",
       PictureError::NotAPicture},
      {"unknown compression", Base8, [](Bytes& b) { Put32(b, kCompression, 7); },
       "unknown compression", PictureError::NotAPicture},
      {"BI_JPEG", Base8, [](Bytes& b) { Put32(b, kCompression, 4); }, "JPEG",
       PictureError::NotAPicture},
      {"BI_PNG", Base8, [](Bytes& b) { Put32(b, kCompression, 5); }, "PNG",
       PictureError::NotAPicture},
      {"BI_ALPHABITFIELDS", Base8, [](Bytes& b) { Put32(b, kCompression, 6); }, "alpha bit fields",
       PictureError::NotAPicture},
      {"RLE4 at 8 bpp", Base8, [](Bytes& b) { Put32(b, kCompression, 2); }, "RLE4 needs",
       PictureError::Damaged},
      {"bit fields at 8 bpp", Base8, [](Bytes& b) { Put32(b, kCompression, 3); }, "bit fields need",
       PictureError::Damaged},
      {"top-down RLE", Base8,
       [](Bytes& b) {
         // RLE8 suits the 8 bpp of Base8, so the compression alone would be accepted and the
         // negative height is what the refusal is about.
         Put32(b, kCompression, 1);
         Put32(b, kHeight, static_cast<std::uint32_t>(-2));
       },
       "top-down", PictureError::Damaged},
      {"header size 66", Base8, [](Bytes& b) { Put32(b, kHeaderSize, 66); }, "info-header size",
       PictureError::NotAPicture},
      {"header size 2^32-1", Base8, [](Bytes& b) { Put32(b, kHeaderSize, 0xFFFFFFFFu); },
       "info-header size", PictureError::NotAPicture},
      {"V5 header longer than the file", Base8, [](Bytes& b) { Put32(b, kHeaderSize, 124); },
       "inside its info header", PictureError::Truncated},
      {"palette larger than the file", Base8, [](Bytes& b) { Put32(b, kClrUsed, 0x40000000u); },
       "palette larger", PictureError::Damaged},
      {"pixel offset inside the headers", Base8, [](Bytes& b) { Put32(b, kOffBits, 20); },
       "inside the headers", PictureError::Damaged},
      {"pixel offset past the end", Base8,
       [](Bytes& b) { Put32(b, kOffBits, static_cast<std::uint32_t>(b.size() + 1)); },
       "past the end", PictureError::Truncated},
      {"no room for a palette", Base8, [](Bytes& b) { Put32(b, kOffBits, 54); }, "palette is empty",
       PictureError::Damaged},
      {"image size beyond the file", Base8, [](Bytes& b) { Put32(b, kSizeImage, 0x7F000000u); },
       "image size field", PictureError::Truncated},
      {"file size beyond the file", Base8,
       [](Bytes& b) { Put32(b, kBfSize, static_cast<std::uint32_t>(b.size() + 1)); },
       "shorter than its header", PictureError::Truncated},
      {"absurd density", Base8,
       [](Bytes& b) {
         Put32(b, kXDensity, 30000000);
         Put32(b, kYDensity, 3);
       },
       "density", PictureError::Damaged},
      {"one row more than stored", Base8, [](Bytes& b) { Put32(b, kHeight, 3); }, "cut short",
       PictureError::Truncated},
      {"2^20 x 2^20 at 32 bpp in a small file", Base8,
       [](Bytes& b) {
         // Both sides are exactly at the limit of 2^20 and so pass it, but the pixels would take 4
         // TiB. The expected kind is Truncated, so the comparison with the file's length has to
         // come before the memory for the picture matters.
         Put32(b, kWidth, 1u << 20);
         Put32(b, kHeight, 1u << 20);
         Put16(b, kBitCount, 32);
       },
       "cut short", PictureError::Truncated},
      {"index beyond the palette", Base8, [](Bytes& b) { b.back() = 2; }, "beyond the palette",
       PictureError::Damaged},
      {"empty mask", Base16Bitfields, [](Bytes& b) { Put32(b, 62, 0); }, "empty",
       PictureError::Damaged},
      {"mask with a gap", Base16Bitfields, [](Bytes& b) { Put32(b, 62, 0x5); }, "not contiguous",
       PictureError::Damaged},
      {"overlapping masks", Base16Bitfields, [](Bytes& b) { Put32(b, 62, 0x0030); }, "overlap",
       PictureError::Damaged},
      {"mask beyond 16 bits", Base16Bitfields, [](Bytes& b) { Put32(b, 54, 0x10000); }, "outside",
       PictureError::Damaged},
      {"file ends inside the masks", Base16Bitfields,
       [](Bytes& b) {
         // Byte 60 lies inside the green mask, which runs from 58 to 61. Clearing the file-size
         // field below keeps the check of that field from refusing the file first.
         b.resize(60);
         Put32(b, kBfSize, 0);
       },
       "inside its colour masks", PictureError::Truncated},
      {"OS/2 Huffman", Os2Base,
       [](Bytes& b) {
         Put16(b, kBitCount, 1);
         Put32(b, kCompression, 3);
       },
       "Huffman", PictureError::NotAPicture},
      {"OS/2 RLE24", Os2Base,
       [](Bytes& b) {
         Put16(b, kBitCount, 24);
         Put32(b, kCompression, 4);
       },
       "RLE24", PictureError::NotAPicture},
      {"OS/2 negative height", Os2Base,
       [](Bytes& b) { Put32(b, kHeight, static_cast<std::uint32_t>(-1)); }, "negative height",
       PictureError::Damaged},
      {"OS/2 16 bpp", Os2Base, [](Bytes& b) { Put16(b, kBitCount, 16); }, "OS/2 header",
       PictureError::Damaged},
      {"OS/2 rows recorded top to bottom", Os2Base, [](Bytes& b) { Put16(b, 14 + 44, 1); },
       "bottom to top", PictureError::NotAPicture},
  };
  for (const Case& c : cases) {
    Bytes good = c.base();
    // Shows that the change made next is the cause of the refusal; with a base file that did not
    // load, the case could pass for the wrong reason.
    ASSERT_FALSE(Decode(good).IsNull()) << c.name << ": the unchanged file must load";
    c.change(good);
    const BmpImage image = Decode(good);
    EXPECT_TRUE(image.IsNull()) << c.name;
    // A refused picture reports no depth, even when the header was read before the fault was
    // found.
    EXPECT_EQ(image.bitsPerPixel, 0) << c.name;
    EXPECT_EQ(image.error, c.kind) << c.name << ": " << image.reason;
    EXPECT_NE(image.reason.find(c.reason), std::string::npos)
        << c.name << ": refused with \"" << image.reason << "\"";
  }
}

// With the size fields of the headers cleared, only the pixel checks can notice the cut.
TEST(BmpDecode, RefusesEveryTruncation) {
  Spec indexed;
  indexed.width = 4;
  indexed.height = 3;
  indexed.palette = {kA, kB};
  // Rows of 4 bytes have no padding, and neither have the 12-byte rows at 24 bpp below, so cutting
  // off even the last byte takes away part of a pixel. Missing padding would be forgiven, as
  // ReadsRowsInChunksAsTheDecoderDoes shows.
  indexed.bits = Bytes(12, 1);
  Spec rgb = indexed;
  rgb.bpp = 24;
  rgb.palette = {};
  rgb.bits = Bytes(36, 7);
  Spec core = indexed;
  core.headerSize = 12;
  Spec rle = indexed;
  rle.compression = 1;
  // Three runs of four pixels with ends of line between them. The last pixel is complete at byte
  // 10, and the remaining two bytes are the end marker.
  rle.bits = {4, 1, 0, 0, 4, 0, 0, 0, 4, 1, 0, 1};
  for (const Spec* s : {&indexed, &rgb, &core, &rle}) {
    Bytes file = MakeBmp(*s);
    Put32(file, kBfSize, 0);
    // A core header has no image-size field. Its headers end at byte 26, so writing at offset 34
    // would overwrite palette or pixel bytes.
    if (s->headerSize >= 40) Put32(file, kSizeImage, 0);
    ASSERT_FALSE(Decode(file).IsNull());
    // An RLE stream may stop without its end-of-bitmap marker once its last pixel is written.
    const std::size_t last = s == &rle ? file.size() - 2 : file.size();
    // Starts at 0, so the cut goes through the file header, the info header, the palette and the
    // pixels in turn. Wherever it falls, the kind must be Truncated and not Damaged.
    for (std::size_t n = 0; n < last; ++n) {
      const BmpImage image = DecodeBmp(file.data(), n);
      EXPECT_TRUE(image.IsNull()) << s->headerSize << " bpp " << s->bpp << " cut at " << n;
      EXPECT_EQ(image.error, PictureError::Truncated)
          << s->headerSize << " bpp " << s->bpp << " cut at " << n << ": " << image.reason;
    }
  }
  // A null pointer is accepted with length 0 and counts as the shortest truncated file.
  EXPECT_EQ(DecodeBmp(nullptr, 0).error, PictureError::Truncated);
}

TEST(BmpDecode, LargePictureLoads) {
  constexpr std::int32_t kSide =
      20000;  // 1 bpp: 2500 bytes a row, 50 MB of file, 1.6 GB of picture
  Spec s;
  s.width = kSide;
  s.height = kSide;
  s.bpp = 1;
  s.palette = {0x000000, 0xFFFFFF};
  // 2500 bytes are a multiple of 4, so the rows need no padding and the last byte of the data
  // holds the last eight pixels of the top row.
  s.bits.assign(std::size_t{2500} * kSide, 0);
  s.bits.front() = 0x80;  // first stored row is the bottom one: pixel (0, kSide - 1)
  s.bits.back() = 0x01;   // last pixel of the top row: (kSide - 1, 0)
  testing::FakeQuestions agree(0, true);  // whatever share of this machine's memory it takes
  const Bytes file = MakeBmp(s);
  const BmpImage image = DecodeBmp(file.data(), file.size(), agree);
  // The decoder may refuse because this machine has too little memory. That says nothing about the
  // decoding, so the test is skipped and not failed.
  if (image.error == PictureError::TooLarge) GTEST_SKIP() << image.reason;
  ASSERT_FALSE(image.IsNull()) << image.reason;
  EXPECT_EQ(image.pixels.Width(), kSide);
  EXPECT_EQ(image.pixels.Height(), kSide);
  // The two white corners are diagonally opposite and the other two are black, so a picture
  // flipped upside down or left to right would fail.
  EXPECT_EQ(image.pixels.GetPixel(0, kSide - 1), 0xFFFFFFu);
  EXPECT_EQ(image.pixels.GetPixel(kSide - 1, 0), 0xFFFFFFu);
  EXPECT_EQ(image.pixels.GetPixel(0, 0), 0u);
  EXPECT_EQ(image.pixels.GetPixel(kSide - 1, kSide - 1), 0u);
}

// 1,080 bytes that rightly declare 1 GiB of pixels: an RLE8 bitmap of 16384 x 16384 whose
// stream is its end-of-bitmap marker alone. The question comes before the picture is taken, and
// the fuzzers' cap (a No above 64 MiB) stops it there.
TEST(BmpDecode, ASmallFileDeclaringAHugePictureIsAskedAboutFirst) {
  Spec s;
  s.width = s.height = 16384;
  s.compression = 1;
  s.palette.assign(256, 0x00FFFFFF);
  s.bits = {0, 1};
  const Bytes file = MakeBmp(s);
  // 14 + 40 bytes of headers, 256 palette entries of 4 bytes and the 2-byte marker make 1080.
  ASSERT_EQ(file.size(), 1080u);
  testing::FakeQuestions questions(64 * kMiB);
  const BmpImage image = DecodeBmp(file.data(), file.size(), questions);
  // A No to the question ends as Cancelled, which keeps it apart from TooLarge, the kind for a
  // picture that cannot be had.
  EXPECT_EQ(image.error, PictureError::Cancelled) << image.reason;
  EXPECT_TRUE(image.IsNull());
  ASSERT_EQ(questions.asked.size(), 1u);
  EXPECT_EQ(questions.asked[0].width, 16384);
  EXPECT_EQ(questions.asked[0].height, 16384);
  // The question gives the size of the decoded picture, 16384 * 16384 * 4 bytes = 2^30, and not
  // that of the file.
  EXPECT_EQ(questions.asked[0].bytes, kGiB);
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty result and no error.
Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a directory of its own, named after the test with a random number added, so that
// test runs at the same time do not write over each other's files. TearDown removes it with all it
// contains. The fixture shares its name with test::BmpFile, the function that MakeBmp calls.
class BmpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("plotmeter_bmp_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A failed write is recorded as a test failure, but the path is returned all the same and the
  // test goes on. ExpectLoadsAsDecoded uses one name again and again and relies on each write
  // replacing the file before it.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(test::WriteFile(path, bytes)) << path;
    return path;
  }

  // The file loader reads rows through a buffer of about 1 MiB; it must give what the decoder
  // gives from the whole file, for each file whole and cut short: the same picture or the same
  // refusal. Returns how many of them loaded.
  int ExpectLoadsAsDecoded(const std::vector<Bytes>& files) {
    int loaded = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const Bytes& whole = files[i];
      // Whole, one byte short and half. The files must not be empty, since size() - 1 would wrap
      // around.
      for (const std::size_t cut : {whole.size(), whole.size() - 1, whole.size() / 2}) {
        const Bytes file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const BmpImage fromFile = LoadBmpFile(Write("f.bmp", file));
        const BmpImage fromMemory = Decode(file);
        EXPECT_EQ(fromFile.error, fromMemory.error) << "file " << i << " cut at " << cut;
        // Comparing the reasons as well as the kinds means that both readers must stop at the same
        // check, not merely both refuse.
        EXPECT_EQ(fromFile.reason, fromMemory.reason) << "file " << i << " cut at " << cut;
        EXPECT_TRUE(SamePixels(fromFile, fromMemory)) << "file " << i << " cut at " << cut;
        // Adds 1 for each load, cut versions included, so one file can count up to three times.
        // The callers' lower limits are therefore numbers of loads, not of files.
        loaded += !fromFile.IsNull();
      }
    }
    return loaded;
  }

  static bool SamePixels(const BmpImage& a, const BmpImage& b) {
    // Two refusals count as the same picture, and a refusal never equals a picture. Why they were
    // refused is compared by the caller.
    if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
    // The sides are compared before the pixels because std::equal is given no end for the second
    // range and would read past a smaller picture. One pass over PixelCount() pixels is enough, as
    // surfaces have no padding between rows.
    return a.bitsPerPixel == b.bitsPerPixel && a.pixels.Width() == b.pixels.Width() &&
           a.pixels.Height() == b.pixels.Height() &&
           std::equal(a.pixels.Data(), a.pixels.Data() + a.pixels.PixelCount(), b.pixels.Data());
  }

  fs::path dir_;
};

TEST_F(BmpFile, LoadsWhatDecodeBmpDecodes) {
  const BmpImage image = LoadBmpFile(Write("a.bmp", Base8()));
  ASSERT_FALSE(image.IsNull());
  EXPECT_EQ(image.bitsPerPixel, 8);
  // Base8 stores its top row last, so this is the second stored row, 1 0 1 0.
  EXPECT_EQ(TopRow(image), (std::vector<COLORREF>{kB, kA, kB, kA}));
}

// Across chunk boundaries, with the last row's padding missing, and for the files of other
// writers kept in the tree.
TEST_F(BmpFile, ReadsRowsInChunksAsTheDecoderDoes) {
  Spec big;
  big.width = 1001;  // 3003 bytes a row, stride 3004: chunks of 349 rows
  // 733 rows make chunks of 349, 349 and 35, so the comparison covers two chunk boundaries and a
  // short last chunk.
  big.height = 733;
  big.bpp = 24;
  big.bits.resize(3004u * 733 - 1);  // the last row's padding is missing
  // The fixed seed gives the same bytes on each run, so a failure can be repeated. At 24 bpp there
  // is no palette to go beyond, so random bytes are always valid pixels.
  std::mt19937 random(7);
  for (auto& byte : big.bits) byte = static_cast<std::uint8_t>(random());
  std::vector<Bytes> files = {MakeBmp(big)};
  for (const auto& entry :
       fs::directory_iterator(fs::path(PLOTMETER_TEST_DATA_DIR) / "bmp" / "writers"))
    if (entry.path().extension() == ".bmp") files.push_back(ReadBytes(entry.path()));
  // Guards against a data folder that has lost its files, which would leave little to compare.
  ASSERT_GT(files.size(), 5u);
  EXPECT_GT(ExpectLoadsAsDecoded(files), 5);
  // ExpectLoadsAsDecoded would be content if both readers refused the large file; this makes sure
  // that it loads although its last padding byte is missing.
  EXPECT_FALSE(LoadBmpFile(Write("big.bmp", files[0])).IsNull());
}

// Chunks of rows are read and decoded at the same time; the refusal is still the one a reader
// going row by row meets first. The file is halved right after its header is read; a bad
// palette index lies before the first row that cannot be read or after it.
TEST_F(BmpFile, RefusesAtTheFirstFaultInTheFilesOrder) {
  // Chunks of 1024 rows; the halved file ends a few bytes short of row 2048, so the second
  // chunk on cannot be read.
  constexpr int kWidth = 1024, kHeight = 4096;
  const struct {
    // Row 900 is in the first chunk, which is read whole, so its bad index is found. Row 1500 is
    // still in the halved file, but its chunk, rows 1024 to 2047, cannot be read to the end and
    // counts as cut short. Row 3000 lies after that fault.
    int badRow;  // in the file's order
    PictureError error;
  } cases[] = {{900, PictureError::Damaged},
               {1500, PictureError::Truncated},
               {3000, PictureError::Truncated}};
  for (const auto& c : cases) {
    SCOPED_TRACE("bad index in row " + std::to_string(c.badRow));
    Spec s;
    s.width = kWidth;
    s.height = kHeight;
    s.palette = {0x000000, 0xFFFFFF};
    s.bits.assign(std::size_t{kWidth} * kHeight, 1);
    // Index 5 in a palette of two entries. Every other pixel is 1, so this is the one fault in the
    // data until the file is halved.
    s.bits[std::size_t{kWidth} * c.badRow + 7] = 5;
    const std::string path = Write("halved.bmp", MakeBmp(s));
    test::ReadHook hook;
    // Chunks are read on more than one thread, so the hook can run at the same time in several of
    // them; the atomic count lets exactly one call see 1.
    std::atomic<int> reads{0};
    hook.Set([&] {
      // The first successful read is the header's, so the reader has already seen the full size
      // when the file shrinks. Of 4,194,366 bytes 2,097,183 remain; less 62 bytes before the
      // pixels, that is 31 bytes short of 2048 rows.
      if (++reads == 1) fs::resize_file(path, fs::file_size(path) / 2);
    });
    test::SeamQuestions questions(SystemPixelMemory(), &hook);
    const BmpImage image = LoadBmpFile(path, questions);
    EXPECT_TRUE(image.IsNull());
    EXPECT_EQ(image.error, c.error) << image.reason;
  }
}

TEST_F(BmpFile, ReadsTheCorpusAsTheDecoderDoes) {
  PLOTMETER_REQUIRE_FOLDER(PLOTMETER_BMPSUITE_DIR);
  std::vector<Bytes> files;
  // Takes each entry of the three folders whatever its extension, unlike the writers' folder
  // above, where other files are passed over.
  for (const char* folder : {"g", "q", "b"})
    for (const auto& entry : fs::directory_iterator(fs::path(PLOTMETER_BMPSUITE_DIR) / folder))
      files.push_back(ReadBytes(entry.path()));
  EXPECT_GT(ExpectLoadsAsDecoded(files), 30);
}

TEST_F(BmpFile, RefusesWhatIsNoReadableFile) {
  // The signature is checked as soon as its two bytes are there: "BM" with one more byte is a
  // bitmap cut short, while "hello", also shorter than a file header, is no picture. A directory
  // counts as missing, like a path that does not exist.
  const std::pair<std::string, PictureError> cases[] = {
      {(dir_ / "missing.bmp").string(), PictureError::Missing},
      {dir_.string(), PictureError::Missing},
      {Write("empty.bmp", {}), PictureError::Truncated},
      {Write("short.bmp", {'B', 'M', 0}), PictureError::Truncated},
      {Write("text.bmp", {'h', 'e', 'l', 'l', 'o'}), PictureError::NotAPicture},
  };
  for (const auto& [path, kind] : cases) {
    const BmpImage image = LoadBmpFile(path);
    EXPECT_TRUE(image.IsNull()) << path;
    EXPECT_EQ(image.error, kind) << path << ": " << image.reason;
    // Each refusal needs a text as well as a kind, including those made before any byte was read.
    EXPECT_FALSE(image.reason.empty()) << path;
  }
}

// Inputs that once broke the reader (found by fuzzing) must decode or be refused cleanly.
TEST(BmpRegression, KeptInputs) {
  const fs::path dir = fs::path(PLOTMETER_TEST_DATA_DIR) / "bmp" / "regress";
  // Without this check a missing folder would surface as an exception from the directory iterator
  // instead of a plain failure.
  ASSERT_TRUE(fs::is_directory(dir));
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".bmp") continue;
    const BmpImage image = LoadBmpFile(entry.path().string());
    // Either outcome is accepted, since the inputs are kept for not breaking the reader. What is
    // checked is that the result is consistent: a picture has a width and a depth, a refusal has a
    // kind and a reason.
    if (!image.IsNull()) {
      EXPECT_GT(image.pixels.Width(), 0) << entry.path();
      EXPECT_NE(image.bitsPerPixel, 0) << entry.path();
    } else {
      EXPECT_NE(image.error, PictureError::None) << entry.path();
      EXPECT_FALSE(image.reason.empty()) << entry.path();
    }
  }
}

}  // namespace
}  // namespace plotmeter
