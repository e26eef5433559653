// The bitmap reader on small files built here: pixel formats, RLE streams, refused headers,
// truncation at every length, a large picture, and the file entry point.
#include "BmpReader.h"

#include <gtest/gtest.h>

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
using Bytes = std::vector<std::uint8_t>;

// Offsets of the fields of the file header and of the 40-byte info header.
enum : std::size_t {
  kBfSize = 2,
  kOffBits = 10,
  kHeaderSize = 14,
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

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Spec {
  std::uint32_t headerSize = 40;  // 12 (core), 16..64 (OS/2 2.x), 40, 108, 124
  std::int32_t width = 0, height = 0;
  int bpp = 8;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> masks;  // after a 40-byte header, inside longer ones
  std::vector<COLORREF> palette;
  Bytes bits;
};

// A complete file: headers, masks, palette, then the pixel bytes as given.
Bytes MakeBmp(const Spec& s) {
  const bool core = s.headerSize == 12;
  const std::size_t masksAfter = s.headerSize == 40 ? 4 * s.masks.size() : 0;
  const std::size_t entry = core ? 3 : 4;
  const std::size_t offBits = 14 + s.headerSize + masksAfter + entry * s.palette.size();
  Bytes b(offBits + s.bits.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, kBfSize, static_cast<std::uint32_t>(b.size()));
  Put32(b, kOffBits, static_cast<std::uint32_t>(offBits));
  Put32(b, kHeaderSize, s.headerSize);
  if (core) {
    Put16(b, 18, static_cast<std::uint32_t>(s.width));
    Put16(b, 20, static_cast<std::uint32_t>(s.height));
    Put16(b, 22, 1);
    Put16(b, 24, s.bpp);
  } else {
    Put32(b, kWidth, static_cast<std::uint32_t>(s.width));
    Put32(b, kHeight, static_cast<std::uint32_t>(s.height));
    Put16(b, kPlanes, 1);
    Put16(b, kBitCount, s.bpp);
    if (s.headerSize >= 40) {
      Put32(b, kCompression, s.compression);
      Put32(b, kSizeImage, static_cast<std::uint32_t>(s.bits.size()));
      Put32(b, kXDensity, 2835);
      Put32(b, kYDensity, 2835);
      Put32(b, kClrUsed, static_cast<std::uint32_t>(s.palette.size()));
    }
  }
  for (std::size_t i = 0; i < s.masks.size(); ++i) Put32(b, 54 + 4 * i, s.masks[i]);
  std::size_t p = 14 + s.headerSize + masksAfter;
  for (COLORREF c : s.palette) {
    b[p] = static_cast<std::uint8_t>(c >> 16);
    b[p + 1] = static_cast<std::uint8_t>(c >> 8);
    b[p + 2] = static_cast<std::uint8_t>(c);
    p += entry;
  }
  std::copy(s.bits.begin(), s.bits.end(), b.begin() + static_cast<std::ptrdiff_t>(offBits));
  return b;
}

BmpImage Decode(const Bytes& b, std::string* why = nullptr) {
  return DecodeBmp(b.data(), b.size(), why);
}

std::vector<COLORREF> TopRow(const BmpImage& image) {
  return std::vector<COLORREF>(image.pixels.Row(0), image.pixels.Row(0) + image.pixels.Width());
}

constexpr COLORREF kA = MakeColor(10, 20, 30), kB = MakeColor(200, 100, 50);
constexpr COLORREF kC = MakeColor(1, 2, 3), kD = MakeColor(4, 5, 6);

// One row of each pixel format, with the channel scaling the masks call for.
TEST(BmpDecode, PixelFormats) {
  struct Case {
    const char* name;
    int bpp;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;
    std::vector<COLORREF> palette;
    Bytes row;  // padded to 4 bytes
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
    std::string why;
    const BmpImage image = Decode(MakeBmp(s), &why);
    ASSERT_FALSE(image.IsNull()) << c.name << ": " << why;
    EXPECT_EQ(image.bitsPerPixel, c.bpp) << c.name;
    EXPECT_EQ(TopRow(image), c.want) << c.name;
  }
}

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
  for (std::uint32_t headerSize : {12u, 16u, 64u}) {
    s.headerSize = headerSize;
    std::string why;
    const BmpImage image = Decode(MakeBmp(s), &why);
    ASSERT_FALSE(image.IsNull()) << headerSize << ": " << why;
    EXPECT_EQ(TopRow(image), (std::vector<COLORREF>{kA, kB, kC, kB})) << headerSize;
  }
}

// RLE streams on small pictures; rows of `want` from the top, one palette index a character.
TEST(BmpDecode, RleStreams) {
  const std::vector<COLORREF> palette = {kA, kB, kC, kD};
  struct Case {
    const char* name;
    int bpp, width, height;
    Bytes stream;
    std::vector<std::string> want;  // empty: refused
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
      {"data ends before the last pixel", 8, 4, 3, {4, 1, 0, 0}, {}},
      {"run past the right edge", 8, 4, 3, {5, 1, 0, 1}, {}},
      {"run after a full row, no end of line", 8, 4, 3, {4, 1, 1, 1, 0, 1}, {}},
      {"absolute run past the right edge", 8, 4, 3, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}, {}},
      {"delta past the right edge", 8, 4, 3, {0, 2, 5, 0, 0, 1}, {}},
      {"delta past the top", 8, 4, 3, {0, 2, 0, 4, 0, 1}, {}},
      {"run above the top row", 8, 4, 3, {0, 2, 0, 3, 1, 1, 0, 1}, {}},
      {"end of line past the top", 8, 4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {}},
      {"run index beyond the palette", 8, 4, 3, {1, 7, 0, 1}, {}},
      {"absolute index beyond the palette", 8, 4, 3, {0, 3, 0, 1, 9, 0, 0, 1}, {}},
      {"data ends inside a delta", 8, 4, 3, {0, 2, 1}, {}},
      {"data ends inside an absolute run", 8, 4, 3, {0, 4, 1, 2}, {}},
      {"RLE4 alternating run, odd absolute run padded",
       4,
       5,
       2,
       {5, 0x12, 0, 0, 0, 5, 0x01, 0x23, 0x00, 0x00, 0, 1},
       {"01230", "12121"}},
      {"RLE4 unused second nibble is not checked", 4, 5, 1, {1, 0x1F, 0, 1}, {"10000"}},
      {"RLE4 used second nibble beyond the palette", 4, 5, 1, {2, 0x1F, 0, 1}, {}},
  };
  for (const Case& c : cases) {
    Spec s;
    s.width = c.width;
    s.height = c.height;
    s.bpp = c.bpp;
    s.compression = c.bpp == 8 ? 1 : 2;
    s.palette = palette;
    s.bits = c.stream;
    std::string why;
    const BmpImage image = Decode(MakeBmp(s), &why);
    if (c.want.empty()) {
      EXPECT_TRUE(image.IsNull()) << c.name;
      EXPECT_FALSE(why.empty()) << c.name;
      continue;
    }
    ASSERT_FALSE(image.IsNull()) << c.name << ": " << why;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(image.pixels.GetPixel(x, y), palette[c.want[y][x] - '0'])
            << c.name << " at " << x << ", " << y;
  }
}

Bytes Base8() {
  Spec s;
  s.width = 4;
  s.height = 2;
  s.palette = {kA, kB};
  s.bits = {0, 1, 0, 1, 1, 0, 1, 0};
  return MakeBmp(s);
}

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

Bytes Os2Base() {
  Spec s;
  s.headerSize = 64;
  s.width = 4;
  s.height = 1;
  s.palette = {kA, kB};
  s.bits = {0, 1, 0, 1};
  return MakeBmp(s);
}

// Each row changes one thing in a valid file; the reason says which check refused it.
TEST(BmpDecode, RefusesDamagedHeaders) {
  struct Case {
    const char* name;
    Bytes (*base)();
    std::function<void(Bytes&)> change;
    const char* reason;
  } cases[] = {
      {"OS/2 bitmap array", Base8, [](Bytes& b) { b[1] = 'A'; }, "signature"},
      {"planes 2", Base8, [](Bytes& b) { Put16(b, kPlanes, 2); }, "planes"},
      {"width 0", Base8, [](Bytes& b) { Put32(b, kWidth, 0); }, "width"},
      {"negative width", Base8, [](Bytes& b) { Put32(b, kWidth, static_cast<std::uint32_t>(-4)); },
       "width"},
      {"height 0", Base8, [](Bytes& b) { Put32(b, kHeight, 0); }, "height"},
      {"width beyond the side limit", Base8, [](Bytes& b) { Put32(b, kWidth, (1u << 20) + 1); },
       "larger than"},
      {"most negative height", Base8, [](Bytes& b) { Put32(b, kHeight, 0x80000000u); },
       "larger than"},
      {"bit count 30000", Base8, [](Bytes& b) { Put16(b, kBitCount, 30000); }, "bit count"},
      {"2 bpp", Base8, [](Bytes& b) { Put16(b, kBitCount, 2); }, "Windows CE"},
      {"64 bpp", Base8, [](Bytes& b) { Put16(b, kBitCount, 64); }, "64 bits"},
      {"unknown compression", Base8, [](Bytes& b) { Put32(b, kCompression, 7); },
       "unknown compression"},
      {"BI_JPEG", Base8, [](Bytes& b) { Put32(b, kCompression, 4); }, "JPEG"},
      {"BI_PNG", Base8, [](Bytes& b) { Put32(b, kCompression, 5); }, "PNG"},
      {"BI_ALPHABITFIELDS", Base8, [](Bytes& b) { Put32(b, kCompression, 6); }, "alpha bit fields"},
      {"RLE4 at 8 bpp", Base8, [](Bytes& b) { Put32(b, kCompression, 2); }, "RLE4 needs"},
      {"bit fields at 8 bpp", Base8, [](Bytes& b) { Put32(b, kCompression, 3); },
       "bit fields need"},
      {"top-down RLE", Base8,
       [](Bytes& b) {
         Put32(b, kCompression, 1);
         Put32(b, kHeight, static_cast<std::uint32_t>(-2));
       },
       "top-down"},
      {"header size 66", Base8, [](Bytes& b) { Put32(b, kHeaderSize, 66); }, "info-header size"},
      {"header size 2^32-1", Base8, [](Bytes& b) { Put32(b, kHeaderSize, 0xFFFFFFFFu); },
       "info-header size"},
      {"V5 header longer than the file", Base8, [](Bytes& b) { Put32(b, kHeaderSize, 124); },
       "inside its info header"},
      {"palette larger than the file", Base8, [](Bytes& b) { Put32(b, kClrUsed, 0x40000000u); },
       "palette larger"},
      {"pixel offset inside the headers", Base8, [](Bytes& b) { Put32(b, kOffBits, 20); },
       "inside the headers"},
      {"pixel offset past the end", Base8,
       [](Bytes& b) { Put32(b, kOffBits, static_cast<std::uint32_t>(b.size() + 1)); },
       "past the end"},
      {"no room for a palette", Base8, [](Bytes& b) { Put32(b, kOffBits, 54); },
       "palette is empty"},
      {"image size beyond the file", Base8, [](Bytes& b) { Put32(b, kSizeImage, 0x7F000000u); },
       "image size field"},
      {"file size beyond the file", Base8,
       [](Bytes& b) { Put32(b, kBfSize, static_cast<std::uint32_t>(b.size() + 1)); },
       "shorter than its header"},
      {"absurd density", Base8,
       [](Bytes& b) {
         Put32(b, kXDensity, 30000000);
         Put32(b, kYDensity, 3);
       },
       "density"},
      {"one row more than stored", Base8, [](Bytes& b) { Put32(b, kHeight, 3); }, "cut short"},
      {"2^20 x 2^20 at 32 bpp in a small file", Base8,
       [](Bytes& b) {
         Put32(b, kWidth, 1u << 20);
         Put32(b, kHeight, 1u << 20);
         Put16(b, kBitCount, 32);
       },
       "cut short"},
      {"index beyond the palette", Base8, [](Bytes& b) { b.back() = 2; }, "beyond the palette"},
      {"empty mask", Base16Bitfields, [](Bytes& b) { Put32(b, 62, 0); }, "empty"},
      {"mask with a gap", Base16Bitfields, [](Bytes& b) { Put32(b, 62, 0x5); }, "not contiguous"},
      {"overlapping masks", Base16Bitfields, [](Bytes& b) { Put32(b, 62, 0x0030); }, "overlap"},
      {"mask beyond 16 bits", Base16Bitfields, [](Bytes& b) { Put32(b, 54, 0x10000); }, "outside"},
      {"file ends inside the masks", Base16Bitfields,
       [](Bytes& b) {
         b.resize(60);
         Put32(b, kBfSize, 0);
       },
       "inside its colour masks"},
      {"OS/2 Huffman", Os2Base,
       [](Bytes& b) {
         Put16(b, kBitCount, 1);
         Put32(b, kCompression, 3);
       },
       "Huffman"},
      {"OS/2 RLE24", Os2Base,
       [](Bytes& b) {
         Put16(b, kBitCount, 24);
         Put32(b, kCompression, 4);
       },
       "RLE24"},
      {"OS/2 negative height", Os2Base,
       [](Bytes& b) { Put32(b, kHeight, static_cast<std::uint32_t>(-1)); }, "negative height"},
      {"OS/2 16 bpp", Os2Base, [](Bytes& b) { Put16(b, kBitCount, 16); }, "OS/2 header"},
      {"OS/2 rows recorded top to bottom", Os2Base, [](Bytes& b) { Put16(b, 14 + 44, 1); },
       "bottom to top"},
  };
  for (const Case& c : cases) {
    Bytes good = c.base();
    ASSERT_FALSE(Decode(good).IsNull()) << c.name << ": the unchanged file must load";
    c.change(good);
    std::string why;
    const BmpImage image = Decode(good, &why);
    EXPECT_TRUE(image.IsNull()) << c.name;
    EXPECT_EQ(image.bitsPerPixel, 0) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos)
        << c.name << ": refused with \"" << why << "\"";
  }
}

// With the size fields of the headers cleared, only the pixel checks can notice the cut.
TEST(BmpDecode, RefusesEveryTruncation) {
  Spec indexed;
  indexed.width = 4;
  indexed.height = 3;
  indexed.palette = {kA, kB};
  indexed.bits = Bytes(12, 1);
  Spec rgb = indexed;
  rgb.bpp = 24;
  rgb.palette = {};
  rgb.bits = Bytes(36, 7);
  Spec core = indexed;
  core.headerSize = 12;
  Spec rle = indexed;
  rle.compression = 1;
  rle.bits = {4, 1, 0, 0, 4, 0, 0, 0, 4, 1, 0, 1};
  for (const Spec* s : {&indexed, &rgb, &core, &rle}) {
    Bytes file = MakeBmp(*s);
    Put32(file, kBfSize, 0);
    if (s->headerSize >= 40) Put32(file, kSizeImage, 0);
    ASSERT_FALSE(Decode(file).IsNull());
    // An RLE stream may stop without its end-of-bitmap marker once its last pixel is written.
    const std::size_t last = s == &rle ? file.size() - 2 : file.size();
    for (std::size_t n = 0; n < last; ++n) {
      std::string why;
      EXPECT_TRUE(DecodeBmp(file.data(), n, &why).IsNull())
          << s->headerSize << " bpp " << s->bpp << " cut at " << n;
      EXPECT_FALSE(why.empty());
    }
  }
  EXPECT_TRUE(DecodeBmp(nullptr, 0).IsNull());
}

TEST(BmpDecode, LargePictureLoads) {
  constexpr std::int32_t kSide =
      20000;  // 1 bpp: 2500 bytes a row, 50 MB of file, 1.6 GB of picture
  Spec s;
  s.width = kSide;
  s.height = kSide;
  s.bpp = 1;
  s.palette = {0x000000, 0xFFFFFF};
  s.bits.assign(std::size_t{2500} * kSide, 0);
  s.bits.front() = 0x80;  // first stored row is the bottom one: pixel (0, kSide - 1)
  s.bits.back() = 0x01;   // last pixel of the top row: (kSide - 1, 0)
  std::string why;
  const BmpImage image = Decode(MakeBmp(s), &why);
  if (image.IsNull() && why.find("memory") != std::string::npos) GTEST_SKIP() << why;
  ASSERT_FALSE(image.IsNull()) << why;
  EXPECT_EQ(image.pixels.Width(), kSide);
  EXPECT_EQ(image.pixels.Height(), kSide);
  EXPECT_EQ(image.pixels.GetPixel(0, kSide - 1), 0xFFFFFFu);
  EXPECT_EQ(image.pixels.GetPixel(kSide - 1, 0), 0xFFFFFFu);
  EXPECT_EQ(image.pixels.GetPixel(0, 0), 0u);
  EXPECT_EQ(image.pixels.GetPixel(kSide - 1, kSide - 1), 0u);
}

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
  std::string Write(const std::string& name, const Bytes& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  fs::path dir_;
};

TEST_F(BmpFile, LoadsWhatDecodeBmpDecodes) {
  const BmpImage image = LoadBmpFile(Write("a.bmp", Base8()));
  ASSERT_FALSE(image.IsNull());
  EXPECT_EQ(image.bitsPerPixel, 8);
  EXPECT_EQ(TopRow(image), (std::vector<COLORREF>{kB, kA, kB, kA}));
}

bool SamePicture(const BmpImage& a, const BmpImage& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
  return a.bitsPerPixel == b.bitsPerPixel && a.pixels.Width() == b.pixels.Width() &&
         a.pixels.Height() == b.pixels.Height() &&
         std::equal(a.pixels.Data(), a.pixels.Data() + a.pixels.PixelCount(), b.pixels.Data());
}

// The file loader reads rows through a buffer of about 1 MiB; it must give what the decoder
// gives from the whole file: across chunk boundaries, with the last row's padding missing, and
// for every file of the corpus, whole and cut short.
TEST_F(BmpFile, ReadsRowsInChunksAsTheDecoderDoes) {
  Spec big;
  big.width = 1001;  // 3003 bytes a row, stride 3004: chunks of 349 rows
  big.height = 733;
  big.bpp = 24;
  big.bits.resize(3004u * 733 - 1);  // the last row's padding is missing
  std::mt19937 random(7);
  for (auto& byte : big.bits) byte = static_cast<std::uint8_t>(random());
  std::vector<Bytes> files = {MakeBmp(big)};
  for (const char* folder : {"g", "q", "b"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(PLOTMETER_BMPSUITE_DIR) / folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  int loaded = 0;
  for (const Bytes& whole : files) {
    for (const std::size_t cut : {whole.size(), whole.size() - 1, whole.size() / 2}) {
      const Bytes file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      const BmpImage fromFile = LoadBmpFile(Write("f.bmp", file));
      EXPECT_TRUE(SamePicture(fromFile, Decode(file))) << files.size() << " cut at " << cut;
      loaded += !fromFile.IsNull();
    }
  }
  EXPECT_GT(loaded, 30);
  EXPECT_FALSE(LoadBmpFile(Write("big.bmp", files[0])).IsNull());
}

TEST_F(BmpFile, RefusesWhatIsNoReadableFile) {
  const std::string paths[] = {(dir_ / "missing.bmp").string(), dir_.string(),
                               Write("empty.bmp", {}), Write("short.bmp", {'B', 'M', 0})};
  for (const std::string& path : paths) {
    std::string why;
    EXPECT_TRUE(LoadBmpFile(path, &why).IsNull()) << path;
    EXPECT_FALSE(why.empty()) << path;
  }
}

// Inputs that once broke the reader (found by fuzzing) must decode or be refused cleanly.
TEST(BmpRegression, KeptInputs) {
  const fs::path dir = fs::path(PLOTMETER_TEST_DATA_DIR) / "bmp" / "regress";
  ASSERT_TRUE(fs::is_directory(dir));
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".bmp") continue;
    std::string why;
    const BmpImage image = LoadBmpFile(entry.path().string(), &why);
    if (!image.IsNull()) {
      EXPECT_GT(image.pixels.Width(), 0) << entry.path();
      EXPECT_NE(image.bitsPerPixel, 0) << entry.path();
    } else {
      EXPECT_FALSE(why.empty()) << entry.path();
    }
  }
}

}  // namespace
}  // namespace plotmeter
