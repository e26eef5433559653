// The PNG reader on files libpng writes here (every colour type and bit depth, tRNS, Adam7,
// 16-bit rounding and alpha on white over every value), on files the everyday tools wrote, and
// on cut-short and damaged files.
#include "PngReader.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Adler32.h"
#include "TestPicture.h"

namespace plotmeter {
namespace {

using testing::Bytes;
using testing::Picture;

// The build supplies this directory: sources/ holds the PNM originals, png/ the files the tools
// made from them.
const std::string kData = PLOTMETER_TEST_DATA_DIR;

// Sample c of pixel (x, y), in the picture's bit depth.
using Samples = std::function<std::uint32_t(int x, int y, int c)>;

// One spec feeds both EncodePng and Expected, so the file and the pixels it should give come from
// the same samples. The samples function must be set, and its values must fit the bit depth,
// because EncodePng packs them without masking.
struct PngSpec {
  int width = 1, height = 1;
  int colorType = PNG_COLOR_TYPE_GRAY;
  int bitDepth = 8;
  bool interlaced = false;
  Samples samples;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> paletteAlpha;   // tRNS of a palette picture
  std::optional<png_color_16> transparent;  // tRNS of a grey or RGB picture
  bool text = false;                        // a tEXt chunk before the image data
  std::size_t textBytes = 0;                // its text's length; 0 for a short one
  bool anyIndex = false;                    // let indices beyond the palette be written
};

// Grey and palette pictures share the default: one sample per pixel, which for a palette is the
// index.
int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;
  }
}

// libpng hands over its output in pieces. The io pointer is the Bytes object passed to
// png_set_write_fn, which must outlive the writing.
void AppendBytes(png_structp png, png_bytep data, png_size_t n) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// libpng requires that an error handler does not return. Aborting here spares EncodePng a setjmp,
// and a fixture that cannot be written is no result to go on with.
[[noreturn]] void AbortOnError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng while writing a fixture: %s\n", message);
  std::abort();
}

// Packs the samples into rows as PNG stores them, then has libpng write the file into memory.
Bytes EncodePng(const PngSpec& s) {
  const int channels = Channels(s.colorType);
  std::vector<Bytes> rows(s.height);
  for (int y = 0; y < s.height; ++y) {
    Bytes& row = rows[y];
    // Both start afresh for each row, since a PNG row begins on a byte boundary.
    std::uint32_t bits = 0;
    int used = 0;
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const std::uint32_t v = s.samples(x, y, c);
        // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12, 0x34.
        if (s.bitDepth == 16) {
          row.push_back(static_cast<std::uint8_t>(v >> 8));
          row.push_back(static_cast<std::uint8_t>(v));
          continue;
        }
        // Smaller samples fill a byte from its high end: at depth 2 the samples 1, 2, 3, 0 give 01
        // 10 11 00, or 0x6C. The depths 1, 2, 4 and 8 all divide 8, so used reaches exactly 8 and
        // no sample straddles two bytes.
        bits = (bits << s.bitDepth) | v;
        used += s.bitDepth;
        if (used == 8) {
          row.push_back(static_cast<std::uint8_t>(bits));
          bits = 0;
          used = 0;
        }
      }
    }
    // A part-filled last byte keeps its samples at the high end: 13 pixels of 1 bit leave 5 bits,
    // shifted up by 3.
    if (used > 0) row.push_back(static_cast<std::uint8_t>(bits << (8 - used)));
  }
  // Taken only once the rows are complete, as a push_back could move a row's data.
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());

  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, AbortOnError, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  // Turns off libpng's own check of palette indices, so that a deliberately bad index can reach
  // the file.
  if (s.anyIndex) png_set_check_for_invalid_index(png, 0);
  // The header comes first because libpng judges the palette and tRNS by its colour type and bit
  // depth.
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty())
    png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  // The alpha list may be shorter than the palette; PNG takes the entries it does not reach as
  // opaque.
  if (!s.paletteAlpha.empty())
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()),
                 nullptr);
  // For grey and RGB, tRNS names a single colour instead of a list of alphas, so it goes in the
  // last argument.
  if (s.transparent) png_set_tRNS(png, info, nullptr, 0, &*s.transparent);
  // The text fields of png_text are pointers to non-const char, hence a local array and a mutable
  // string rather than literals.
  char key[] = "Comment";
  std::string value = s.textBytes ? std::string(s.textBytes, 'x') : "a chart";
  png_text text = {};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = key;
  text.text = value.data();
  // Set before png_write_info, so the chunk lands ahead of the image data. Set later, it would be
  // left for png_write_end and follow the data.
  if (s.text) png_set_text(png, info, &text, 1);
  png_write_info(png, info);
  // Takes full rows for interlaced pictures too: png_write_image makes the Adam7 passes out of
  // them itself.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

DecodedPicture Decode(const Bytes& bytes) { return DecodePng(bytes.data(), bytes.size()); }

// The reader's documented rules, computed independently of it.
std::uint8_t To8Bits(std::uint32_t v, int depth) {
  // 65535 / 255 is 257, so dividing by it maps the full range onto 0 to 255. Rounding differs from
  // keeping the high byte: 255 / 257 is 0.99 and gives 1, where the high byte is 0.
  if (depth == 16) return static_cast<std::uint8_t>(std::lround(v / 257.0));
  // The largest value at each smaller depth (1, 3, 15 or 255) divides 255, so the division is
  // exact: 2 at depth 2 gives 2 * 255 / 3 = 170.
  return static_cast<std::uint8_t>(v * 255 / ((1u << depth) - 1));
}

// Weighs the colour by alpha and white by the rest, rounding once at the end. Alpha 255 returns c
// and alpha 0 returns 255; c = 100 with a = 128 gives 45185 / 255 = 177.2, so 177.
std::uint8_t OnWhite(std::uint8_t c, std::uint8_t a) {
  return static_cast<std::uint8_t>(std::lround((c * a + 255.0 * (255 - a)) / 255.0));
}

// Works out the pixels from the spec's samples alone and never looks at the encoded bytes, so a
// mistake in packing shows up as a difference too.
Picture Expected(const PngSpec& s) {
  Picture picture;
  picture.width = s.width;
  picture.height = s.height;
  picture.pixels.resize(std::size_t(s.width) * s.height);
  const int channels = Channels(s.colorType);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      std::uint32_t v[4] = {};
      for (int c = 0; c < channels; ++c) v[c] = s.samples(x, y, c);
      std::uint8_t rgb[3], a = 255;
      if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        // The index is not checked, so a spec with indices beyond its palette must not be passed
        // here.
        const png_color& e = s.palette[v[0]];
        rgb[0] = e.red, rgb[1] = e.green, rgb[2] = e.blue;
        // Entries past the end of the alpha list keep the 255 set above.
        if (v[0] < s.paletteAlpha.size()) a = s.paletteAlpha[v[0]];
      } else {
        const bool colour = channels >= 3;
        // Grey puts its one sample in all three parts.
        for (int c = 0; c < 3; ++c) rgb[c] = To8Bits(v[colour ? c : 0], s.bitDepth);
        // With 2 or 4 channels the last sample is alpha; it is scaled by the same rule as the
        // colours.
        if (channels == 2 || channels == 4) a = To8Bits(v[channels - 1], s.bitDepth);
        if (const auto& t = s.transparent) {
          // Compares the samples at full depth, before scaling. At 16 bits 0x1234 and 0x1235 both
          // become 0x12, yet only the one equal to the tRNS colour turns transparent.
          const bool match =
              colour ? v[0] == t->red && v[1] == t->green && v[2] == t->blue : v[0] == t->gray;
          if (match) a = 0;
        }
      }
      picture.At(x, y) = MakeColor(OnWhite(rgb[0], a), OnWhite(rgb[1], a), OnWhite(rgb[2], a));
    }
  }
  return picture;
}

// Encodes, decodes and compares with Expected. The bits per pixel are those of the file, not of
// the decoded picture: 64 for 16-bit RGBA, 4 for a 4-bit palette. A failed ASSERT leaves only this
// function, so the caller's loop goes on to its next picture.
void ExpectDecodesAs(const PngSpec& spec) {
  const DecodedPicture picture = Decode(EncodePng(spec));
  ASSERT_FALSE(picture.IsNull()) << picture.reason;
  EXPECT_EQ(picture.error, PictureError::None);
  EXPECT_EQ(picture.bitsPerPixel, spec.bitDepth * Channels(spec.colorType));
  EXPECT_EQ(testing::FirstDifference(Expected(spec), picture.pixels), "");
}

// Scattered samples of every value a depth allows; pixel (2, 0) differs from (1, 0) only in the
// lowest bit, so a tRNS colour must match all the bits, not only those that remain after 8.
std::uint32_t Scattered(int x, int y, int c, int depth) {
  // Recurses once at most, as (1, 0) does not meet this condition. Flipping the lowest bit keeps
  // the value within any depth.
  if (x == 2 && y == 0) return Scattered(1, 0, c, depth) ^ 1u;
  const std::uint32_t h = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u) ^
                          (std::uint32_t(c + 1) * 83492791u);
  // The product wraps modulo 2^32, which is well defined for unsigned values. The mask keeps the
  // sample within its depth, as EncodePng needs: 15 at depth 4.
  return (h * 2654435761u >> 7) & ((1u << depth) - 1);
}

// Crosses 22 formats with plain and interlaced storage and five sizes, 220 pictures in all.
TEST(PngReader, DecodesEveryColourTypeAndDepth) {
  struct Format {
    const char* name;
    int colorType;
    int depth;
    bool transparency;
  } formats[] = {
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false},
      {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false},
      {"grey 2 tRNS", PNG_COLOR_TYPE_GRAY, 2, true},
      {"grey 8 tRNS", PNG_COLOR_TYPE_GRAY, 8, true},
      {"grey 16 tRNS", PNG_COLOR_TYPE_GRAY, 16, true},
      {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false},
      {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false},
      {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false},
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false},
      {"palette 4 tRNS", PNG_COLOR_TYPE_PALETTE, 4, true},
      {"palette 8 tRNS", PNG_COLOR_TYPE_PALETTE, 8, true},
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false},
      {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false},
      {"RGB 8 tRNS", PNG_COLOR_TYPE_RGB, 8, true},
      {"RGB 16 tRNS", PNG_COLOR_TYPE_RGB, 16, true},
      {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
      {"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
      {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
      {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
  };
  // Odd sizes leave partial bytes at the ends of rows and empty Adam7 passes; the tall one's rows
  // go through the reader's batches many times round, the last batch part full.
  const struct { int width, height; } sizes[] = {{13, 11}, {1, 1}, {2, 9}, {9, 2}, {7, 301}};
  for (const Format& f : formats) {
    for (const bool interlaced : {false, true}) {
      for (const auto& size : sizes) {
        PngSpec spec;
        spec.width = size.width;
        spec.height = size.height;
        spec.colorType = f.colorType;
        spec.bitDepth = f.depth;
        spec.interlaced = interlaced;
        spec.samples = [depth = f.depth](int x, int y, int c) { return Scattered(x, y, c, depth); };
        if (f.colorType == PNG_COLOR_TYPE_PALETTE) {
          // A full palette, so every scattered index has an entry. The casts wrap red and blue (86
          // * 3 = 258 becomes 2), but green differs for each entry, so a wrong index shows.
          for (unsigned i = 0; i < (1u << f.depth); ++i)
            spec.palette.push_back(png_color{static_cast<png_byte>(i * 3),
                                             static_cast<png_byte>(255 - i),
                                             static_cast<png_byte>(i * 7)});
          // Six alphas for 16 or 256 entries, so the opaque default of the later ones is tested as
          // well.
          if (f.transparency) spec.paletteAlpha = {0, 64, 128, 200, 255, 1};
        } else if (f.transparency) {
          png_color_16 t = {};
          // The transparent colour is that of pixel (1, 0), so pictures at least two pixels wide
          // have a match. At 1 x 1 that pixel lies outside the picture, but Scattered still yields
          // a value for it.
          t.gray = static_cast<png_uint_16>(spec.samples(1, 0, 0));
          t.red = t.gray;
          t.green = static_cast<png_uint_16>(spec.samples(1, 0, 1));
          t.blue = static_cast<png_uint_16>(spec.samples(1, 0, 2));
          spec.transparent = t;
        }
        SCOPED_TRACE(std::string(f.name) + (interlaced ? " interlaced " : " ") +
                     std::to_string(size.width) + " x " + std::to_string(size.height));
        ExpectDecodesAs(spec);
      }
    }
  }
}

TEST(PngReader, RoundsEverySixteenBitValueToNearest) {
  PngSpec spec;
  spec.width = spec.height = 256;
  spec.bitDepth = 16;
  // The 65,536 pixels count through 0 to 65535, each value once; pixel (1, 1) is 257 and must
  // become 1.
  spec.samples = [](int x, int y, int) { return std::uint32_t(y * 256 + x); };
  ExpectDecodesAs(spec);
}

TEST(PngReader, PutsEveryColourAndAlphaOnWhite) {
  PngSpec spec;
  spec.width = spec.height = 256;
  spec.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  // Grey is x and alpha is y, so each of the 65,536 pairs occurs once. Pixel (0, 128) is black at
  // alpha 128 and must come out as 127.
  spec.samples = [](int x, int y, int c) { return std::uint32_t(c == 0 ? x : y); };
  ExpectDecodesAs(spec);
}

// --- files of the everyday tools ------------------------------------------------------------

TEST(PngReader, ReadsTheFilesOfEverydayToolsExactly) {
  // Meant to equal no pixel, since a COLORREF leaves its top byte zero; files without a tRNS
  // colour then stay opaque.
  const COLORREF kOpaque = 0xFFFFFFFFu;
  struct ToolFile {
    const char* file;
    const char* source;
    int bitsPerPixel;
    bool alpha = false;              // made with sources/chart-alpha.pgm as alpha
    COLORREF transparent = kOpaque;  // the colour tRNS makes transparent
  } files[] = {
      {"im-palette.png", "chart.ppm", 8},
      {"im-rgb16.png", "chart.ppm", 48},
      {"im-interlaced.png", "chart.ppm", 24},
      {"im-grey16.png", "chart-grey.pgm", 16},
      {"im-rgba.png", "chart.ppm", 32, true},
      {"gm-rgb.png", "chart.ppm", 24},
      {"gm-grey.png", "chart-grey.pgm", 8},
      {"netpbm-rgb.png", "chart.ppm", 8},
      {"netpbm-interlaced.png", "chart.ppm", 8},
      {"netpbm-mono.png", "chart-mono.pgm", 1},
      {"netpbm-trns.png", "chart.ppm", 8, false, MakeColor(0xE6, 0x14, 0x1E)},
      {"netpbm-grey-alpha.png", "chart-grey.pgm", 16, true},
      {"pillow-rgb.png", "chart.ppm", 24},
      {"pillow-rgba.png", "chart.ppm", 32, true},
      {"pillow-grey16.png", "chart-grey.pgm", 16},
  };
  const Picture alpha = testing::ReadPnm(kData + "/sources/chart-alpha.pgm");
  for (const ToolFile& f : files) {
    SCOPED_TRACE(f.file);
    Picture expected = testing::ReadPnm(kData + "/sources/" + f.source);
    // With no pixels the loop below would do nothing, so an empty source stops the test here.
    ASSERT_FALSE(expected.pixels.empty());
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
      COLORREF& p = expected.pixels[i];
      // The alpha picture is read at the same index, so it must match its source in size. Where it
      // is used, the tRNS colour is not looked at.
      const std::uint8_t a = f.alpha ? alpha.pixels[i] & 0xFF : p == f.transparent ? 0 : 255;
      // COLORREF holds red in the lowest byte, then green, then blue.
      p = MakeColor(OnWhite(p & 0xFF, a), OnWhite((p >> 8) & 0xFF, a), OnWhite(p >> 16, a));
    }
    const DecodedPicture picture = LoadPngFile(kData + "/png/" + f.file);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, f.bitsPerPixel);
    EXPECT_EQ(testing::FirstDifference(expected, picture.pixels), "");
  }
}

// --- refusals -------------------------------------------------------------------------------

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  // The CRC of a PNG chunk starts from all ones and is complemented at the end.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial is
    // applied only when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG numbers are big-endian. The first three bytes are widened to unsigned before the shift, as a
// byte of 0x80 or more shifted by 24 would not fit an int. The caller sees to it that four bytes
// exist.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The reverse of Get32. It overwrites four bytes and never changes the size.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Offset of the first chunk of the given type (its length field).
std::size_t FindChunk(const Bytes& b, const char* type) {
  // Starts after the 8-byte signature. Length, type and CRC take 12 bytes around the data, so the
  // 13 bytes of IHDR put the second chunk at 8 + 12 + 13 = 33.
  for (std::size_t at = 8; at + 12 <= b.size(); at += 12 + Get32(b, at)) {
    if (std::string(b.begin() + at + 4, b.begin() + at + 8) == type) return at;
  }
  // Marks the test as failed but returns the first chunk's offset, so the caller still has a
  // position to work with.
  ADD_FAILURE() << "no " << type << " chunk";
  return 8;
}

// The CRC covers the type and the data but not the length, and sits right after the data. The
// length is read from the bytes, so a changed length must be stored before this call.
void FixCrc(Bytes& b, std::size_t chunk) {
  const std::uint32_t length = Get32(b, chunk);
  Put32(b, chunk + 8 + length, Crc32(b.data() + chunk + 4, 4 + length));
}

// An interlaced 16-bit RGBA picture with a text chunk before its data.
Bytes SoundPng() {
  PngSpec spec;
  spec.width = 16;
  spec.height = 12;
  spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  spec.bitDepth = 16;
  spec.interlaced = true;
  spec.text = true;
  spec.samples = [](int x, int y, int c) { return Scattered(x, y, c, 16); };
  return EncodePng(spec);
}

// A palette picture, not interlaced, of more rows than libpng writes in one IDAT chunk: its
// zlib checksum is taken beside libpng's decoding.
Bytes LargePalettePng() {
  PngSpec spec;
  spec.width = 320;
  spec.height = 240;
  spec.colorType = PNG_COLOR_TYPE_PALETTE;
  for (int i = 0; i < 256; ++i)
    spec.palette.push_back(
        {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)});
  spec.samples = [](int x, int y, int) { return Scattered(x, y, 0, 8); };
  return EncodePng(spec);
}

// The bytes of the image data's zlib stream, in all its IDAT chunks.
std::size_t ImageDataLength(const Bytes& b) {
  std::size_t length = 0;
  for (std::size_t at = FindChunk(b, "IDAT");
       std::string(b.begin() + at + 4, b.begin() + at + 8) == "IDAT"; at += 12 + Get32(b, at))
    length += Get32(b, at);
  return length;
}

// The bytes with their image data in new IDAT chunks of `first` bytes each, the last holding
// the rest: chunk borders elsewhere than libpng's, inside the zlib checksum too.
Bytes Rechunked(const Bytes& b, std::size_t first) {
  std::size_t at = FindChunk(b, "IDAT");
  Bytes out(b.begin(), b.begin() + at), stream;
  while (std::string(b.begin() + at + 4, b.begin() + at + 8) == "IDAT") {
    const std::uint32_t length = Get32(b, at);
    stream.insert(stream.end(), b.begin() + at + 8, b.begin() + at + 8 + length);
    at += 12 + length;
  }
  for (std::size_t done = 0; done < stream.size();) {
    const std::size_t n = std::min(first, stream.size() - done);
    const std::size_t chunk = out.size();
    out.resize(chunk + 12 + n);
    Put32(out, chunk, static_cast<std::uint32_t>(n));
    std::memcpy(out.data() + chunk + 4, "IDAT", 4);
    std::memcpy(out.data() + chunk + 8, stream.data() + done, n);
    FixCrc(out, chunk);
    done += n;
  }
  out.insert(out.end(), b.begin() + at, b.end());
  return out;
}

TEST(PngReader, RefusesEveryCutShortFileAsTruncated) {
  const Bytes good = SoundPng();
  // The whole file must decode first; otherwise the refusals below would prove nothing about the
  // cuts.
  ASSERT_FALSE(Decode(good).IsNull());
  for (std::size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + n);
    const DecodedPicture picture = Decode(cut);
    ASSERT_TRUE(picture.IsNull()) << n;
    // Shorter than the signature, the bytes cannot be told from another format.
    ASSERT_EQ(picture.error, n < 8 ? PictureError::NotAPicture : PictureError::Truncated)
        << n << " bytes: " << picture.reason;
    ASSERT_EQ(picture.bitsPerPixel, 0);
  }
}

TEST(PngReader, RefusesDamagedFilesWithTheirKind) {
  struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    PictureError error;
  } damages[] = {
      {"a byte of image data",
       [](Bytes& b) {
         const std::size_t idat = FindChunk(b, "IDAT");
         b[idat + 8 + Get32(b, idat) / 2] ^= 0x10;
       },
       PictureError::Damaged},
      {"the image data's CRC",
       [](Bytes& b) {
         const std::size_t idat = FindChunk(b, "IDAT");
         b[idat + 8 + Get32(b, idat)] ^= 0x01;
       },
       PictureError::Damaged},
      {"the zlib checksum, with the chunk's CRC made to match",
       [](Bytes& b) {
         const std::size_t idat = FindChunk(b, "IDAT");
         b[idat + 8 + Get32(b, idat) - 1] ^= 0x01;
         FixCrc(b, idat);
       },
       PictureError::Damaged},
      {"image data cut short inside a complete file",
       [](Bytes& b) {
         const std::size_t idat = FindChunk(b, "IDAT");
         const std::uint32_t length = Get32(b, idat);
         b.erase(b.begin() + idat + 8 + length / 2, b.begin() + idat + 8 + length);
         Put32(b, idat, length / 2);
         FixCrc(b, idat);
       },
       PictureError::Damaged},
      {"the zlib checksum, split across image data chunks",
       [](Bytes& b) {
         b = Rechunked(b, ImageDataLength(b) - 2);  // its last 2 bytes in a chunk of their own
         const std::size_t last = FindChunk(b, "IEND") - 14;
         b[last + 9] ^= 0x01;
         FixCrc(b, last);
       },
       PictureError::Damaged},
      {"the header's CRC", [](Bytes& b) { b[8 + 8 + 13] ^= 0x20; }, PictureError::Damaged},
      {"a first chunk other than IHDR", [](Bytes& b) { b[15] = 'X'; }, PictureError::Damaged},
      {"width 0",
       [](Bytes& b) {
         Put32(b, 16, 0);
         FixCrc(b, 8);
       },
       PictureError::Damaged},
      {"bit depth 3",
       [](Bytes& b) {
         b[24] = 3;
         FixCrc(b, 8);
       },
       PictureError::Damaged},
      {"a side above the limit",
       [](Bytes& b) {
         Put32(b, 20, PixelSurface::kMaxSide + 1);
         FixCrc(b, 8);
       },
       PictureError::TooLarge},
      {"terabytes of pixels",
       [](Bytes& b) {
         Put32(b, 16, PixelSurface::kMaxSide);
         Put32(b, 20, PixelSurface::kMaxSide);
         FixCrc(b, 8);
       },
       PictureError::TooLarge},
      {"another format's signature", [](Bytes& b) { b[1] = 'Q'; }, PictureError::NotAPicture},
  };
  // An interlaced picture, which libpng checks alone, and one whose checksum is taken beside.
  for (const auto& [kind, sound] :
       {std::pair{"interlaced", SoundPng()}, std::pair{"large palette", LargePalettePng()}}) {
    ASSERT_FALSE(Decode(sound).IsNull()) << kind;
    for (const Damage& d : damages) {
      Bytes bytes = sound;
      d.apply(bytes);
      const DecodedPicture picture = Decode(bytes);
      EXPECT_TRUE(picture.IsNull()) << kind << ", " << d.name;
      EXPECT_EQ(picture.error, d.error) << kind << ", " << d.name << ": " << picture.reason;
      EXPECT_FALSE(picture.reason.empty()) << kind << ", " << d.name;
    }
  }
}

// The checksum taken beside libpng's decoding follows the stream across any chunk borders, and
// a cut inside the stream or its checksum stays a cut.
TEST(PngReader, TakesTheChecksumAcrossChunkBordersAndTellsCutsFromDamage) {
  const Bytes sound = LargePalettePng();
  const DecodedPicture expected = Decode(sound);
  ASSERT_FALSE(expected.IsNull()) << expected.reason;
  const std::size_t stream = ImageDataLength(sound);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{5}, stream - 1,
                                  stream - 2, stream - 3, stream - 4}) {
    const DecodedPicture picture = Decode(Rechunked(sound, chunk));
    ASSERT_FALSE(picture.IsNull()) << chunk << ": " << picture.reason;
    EXPECT_EQ(testing::FirstDifference(testing::FromSurface(expected.pixels), picture.pixels), "")
        << chunk;
  }
  const std::size_t iend = FindChunk(sound, "IEND");
  // In the first chunk, in the checksum, before the last chunk's CRC, before IEND.
  for (const std::size_t cut : {FindChunk(sound, "IDAT") + 8 + 1000, iend - 6, iend - 4, iend}) {
    const DecodedPicture picture = Decode(Bytes(sound.begin(), sound.begin() + cut));
    EXPECT_EQ(picture.error, PictureError::Truncated) << cut << ": " << picture.reason;
  }
}

// The checksum in vector instructions against zlib's, at lengths around its block and its
// reduction run, from any alignment.
TEST(PngReader, TakesTheZlibChecksumAsZlibDoes) {
  Bytes bytes(70000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  std::fill(bytes.begin() + 40000, bytes.end(), 0xFF);  // the largest sums
  for (const std::size_t offset : {0, 1, 31}) {
    for (const std::size_t n : {0, 1, 31, 32, 33, 5551, 5552, 5553, 5568, 11104, 40000, 69000}) {
      const std::uint8_t* p = bytes.data() + offset;
      EXPECT_EQ(Adler32(1, p, n), adler32(1, p, static_cast<uInt>(n))) << offset << " " << n;
      EXPECT_EQ(Adler32(0x12345678, p, n), adler32(0x12345678, p, static_cast<uInt>(n)))
          << offset << " " << n;
    }
  }
}

// An ancillary chunk whose CRC is wrong is dropped and the picture shown, as pngtopnm shows it
// (-mix -background=rgb:ff/ff/ff gives chart.ppm for each): a text chunk before or after the
// image data, gAMA, and tRNS, whose transparency goes with it.
TEST(PngReader, DropsAncillaryChunksWithABadCrcAsPngtopnmDoes) {
  const Picture chart = testing::ReadPnm(kData + "/sources/chart.ppm");
  for (const char* file :
       {"im-bad-crc-gama.png", "im-bad-crc-text.png", "netpbm-bad-crc-trns.png"}) {
    SCOPED_TRACE(file);
    const DecodedPicture picture = LoadPngFile(kData + "/png/" + file);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(testing::FirstDifference(chart, picture.pixels), "");
  }
  Bytes bytes = SoundPng();
  bytes[FindChunk(bytes, "tEXt") + 8] ^= 0x20;
  EXPECT_FALSE(Decode(bytes).IsNull()) << Decode(bytes).reason;
}

// libpng's default refuses chunks over 8,000,000 bytes, even those the reader skips.
TEST(PngReader, SkipsTextChunksOfAnyLength) {
  PngSpec spec;
  spec.width = 5;
  spec.height = 3;
  spec.colorType = PNG_COLOR_TYPE_RGB;
  spec.text = true;
  spec.textBytes = 9'000'000;
  spec.samples = [](int x, int y, int c) { return Scattered(x, y, c, 8); };
  const Bytes bytes = EncodePng(spec);
  // Makes sure the fixture really exceeds the limit: the 7-byte key, a zero byte and the text make
  // 9,000,008 bytes.
  ASSERT_GT(Get32(bytes, FindChunk(bytes, "tEXt")), 8'000'000u);
  const DecodedPicture picture = Decode(bytes);
  ASSERT_FALSE(picture.IsNull()) << picture.reason;
  EXPECT_EQ(testing::FirstDifference(Expected(spec), picture.pixels), "");
}

// Wherever the index lies: in rows coloured on the pool, in the last rows, which the decoding
// thread colours, or in an interlaced picture; and before damage later in the file, which libpng
// finds after the index.
TEST(PngReader, RefusesPaletteIndicesBeyondThePalette) {
  const struct {
    const char* name;
    int height;
    int row;  // the one holding an index beyond the palette
    bool interlaced;
    bool cutImageData;  // the image data's second half taken out, its CRC made to match
  } cases[] = {
      {"a small picture", 4, 3, false, false},
      {"an early row of a tall picture", 400, 0, false, false},
      {"the last row of a tall picture", 400, 399, false, false},
      {"an interlaced picture", 400, 200, true, false},
      {"an early row, the image data cut short rows after it", 400, 0, false, true},
      {"the first row, the image data cut short a few rows after it", 12, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PngSpec spec;
    spec.width = 64;
    spec.height = c.height;
    spec.interlaced = c.interlaced;
    spec.colorType = PNG_COLOR_TYPE_PALETTE;
    spec.palette = {{0, 0, 0}, {255, 255, 255}};
    // Indices that compress poorly, so that half the image data holds about half the rows.
    const int row = c.row;
    spec.samples = [row](int x, int y, int) {
      const std::uint32_t h = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u);
      return y == row && x == 3 ? 2u : (h >> 7) & 1u;
    };
    spec.anyIndex = true;
    Bytes b = EncodePng(spec);
    if (c.cutImageData) {
      const std::size_t idat = FindChunk(b, "IDAT");
      const std::uint32_t length = Get32(b, idat);
      b.erase(b.begin() + idat + 8 + length / 2, b.begin() + idat + 8 + length);
      Put32(b, idat, length / 2);
      FixCrc(b, idat);
    }
    const DecodedPicture picture = Decode(b);
    EXPECT_TRUE(picture.IsNull());
    EXPECT_EQ(picture.error, PictureError::Damaged) << picture.reason;
    EXPECT_NE(picture.reason.find("palette"), std::string::npos) << picture.reason;
  }
}

}  // namespace
}  // namespace plotmeter
