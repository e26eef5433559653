// The HEIF reader on files the everyday tools wrote (HEIC and AVIF, lossy and lossless, alpha,
// 10 bits, odd sides, turned and mirrored), on cut-short and damaged files, and asking before a
// large picture.
#include "HeifReader.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AlphaOnWhite.h"
#include "PictureFile.h"
#include "TestPicture.h"

namespace plotmeter {
namespace {

using testing::Bytes;
using testing::Picture;

const std::string kData = std::string(PLOTMETER_TEST_DATA_DIR) + "/";

DecodedPicture Decode(const Bytes& b) {
  return DecodeHeif(b.data(), b.size(), DeclineLoadQuestions());
}

// heif-convert's PNG of a file, as the PNG reader shows it.
Picture HeifConvert(const std::string& file) {
  return testing::FromSurface(LoadPictureFile(kData + "heif/heif-convert/" + file + ".png").pixels);
}

TEST(HeifReader, ReadsTheFilesOfEverydayToolsAsHeifConvertDoes) {
  const struct {
    const char* file;
    int bitsPerPixel;
  } files[] = {
      {"heif-enc.heic", 24},         {"heif-enc-alpha.heic", 32}, {"heif-enc-444.heic", 24},
      {"heif-enc-10bit.heic", 30},   {"heif-enc-63x47.heic", 24}, {"im-chart.heic", 24},
      {"vips-chart.heic", 24},       {"heif-enc.avif", 24},       {"im-chart.avif", 24},
      {"avifenc-lossless.avif", 24}, {"avifenc-irot1.avif", 24},  {"avifenc-imir1.avif", 24},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const Picture expected = HeifConvert(f.file);
    ASSERT_FALSE(expected.pixels.empty()) << "no reference";
    const DecodedPicture picture = LoadHeifFile(kData + "heif/" + f.file, DeclineLoadQuestions());
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, f.bitsPerPixel);
    EXPECT_EQ(testing::FirstDifference(expected, picture.pixels), "");
  }
  // Lossless AV1 with its transformations gives the source itself, upright.
  const Picture chart = testing::ReadPnm(kData + "sources/chart.ppm");
  for (const char* file : {"avifenc-lossless.avif", "avifenc-irot1.avif", "avifenc-imir1.avif"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(testing::FirstDifference(
                  chart, LoadHeifFile(kData + "heif/" + file, DeclineLoadQuestions()).pixels),
              "");
  }
}

// libheif's own decode of a file, with its default limits, to interleaved RGBA (16-bit words
// for deeper samples), laid on white as the reader documents it: deeper samples brought to 8
// bits as the PNG reader takes heif-convert's 16-bit PNG of them, colours multiplied by alpha
// (a 'prem' reference) laid on white as such.
Picture LibheifDecode(const std::string& path) {
  Picture out;
  heif_context* context = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  if (heif_context_read_from_file(context, path.c_str(), nullptr).code == heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
    if (heif_decode_image(handle, &image, heif_colorspace_RGB,
                          deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA,
                          nullptr)
            .code == heif_error_Ok) {
      const bool premultiplied = heif_image_is_premultiplied_alpha(image) ||
                                 heif_image_handle_is_premultiplied_alpha(handle);
      const int bits = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
      int stride = 0;
      const std::uint8_t* p =
          heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
      out.width = heif_image_get_width(image, heif_channel_interleaved);
      out.height = heif_image_get_height(image, heif_channel_interleaved);
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
          const std::uint8_t* s = p + static_cast<std::size_t>(y) * stride + (deep ? 8 : 4) * x;
          std::uint32_t rgba = 0;
          for (int i = 0; i < 4; ++i) {
            std::uint32_t v = s[i];
            if (deep) {  // round(v / 257) of the sample shifted up to 16 bits
              v = ((s[2 * i] | (s[2 * i + 1] << 8)) << (16 - bits)) & 0xFFFF;
              v = (v * 255 + 32895) >> 16;
            }
            rgba |= v << (8 * i);
          }
          out.pixels.push_back(premultiplied ? PremultipliedOnWhite(rgba) : OnWhite(rgba));
        }
    }
  }
  heif_image_release(image);
  heif_image_handle_release(handle);
  heif_context_free(context);
  return out;
}

// heif-enc codes the picture in whole blocks and crops it (with a grid of one tile, or a
// conformance window): the coded size runs past the picture's sides at every size that is not a
// multiple of the block, a phone's screen and camera included. Phones write grids of 512 x 512
// tiles cut to the picture, of several tiles or of one larger than the picture.
TEST(HeifReader, ReadsPicturesCodedLargerThanTheyAreAsLibheifDoes) {
  for (const char* file : {"heif-enc-16x16.heic", "heif-enc-44x30.heic", "heif-enc-100x80.heic",
                           "heif-enc-100x100.heic", "heif-enc-641x479.heic",
                           "heif-enc-1001x750.heic", "heif-enc-1170x2532.heic",
                           "heif-enc-4033x3024.heic", "grid-1000x700.heic", "grid-300x200.heic"}) {
    SCOPED_TRACE(file);
    const std::string path = kData + "heif-sizes/" + file;
    const Picture expected = LibheifDecode(path);
    ASSERT_FALSE(expected.pixels.empty()) << "libheif does not decode it";
    const DecodedPicture picture = LoadHeifFile(path, DeclineLoadQuestions());
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(testing::FirstDifference(expected, picture.pixels), "");
  }
}

// A picture encoded by libheif's own encoders (x265, libaom) from a pattern of sharp edges,
// ramps and dark and bright corners (where libheif's conversion clips), with alpha running from
// 0 to 255 across it; written to path, false without the encoder.
struct Encoding {
  heif_compression_format format;
  const char* chroma;
  int bits;
  bool alpha;
  bool premultiplied;
  int width, height;
};

bool WriteEncoded(const Encoding& e, const std::string& path) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  bool written = false;
  if (heif_context_get_encoder_for_format(context, e.format, &encoder).code == heif_error_Ok) {
    heif_encoder_set_lossy_quality(encoder, 70);
    heif_encoder_set_parameter(encoder, "chroma", e.chroma);
    heif_encoder_set_parameter(encoder, "speed", "8");  // libaom's; x265 has none
    const bool deep = e.bits > 8;
    const heif_chroma layout =
        deep ? (e.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (e.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image_create(e.width, e.height, heif_colorspace_RGB, layout, &image);
    heif_image_add_plane(image, heif_channel_interleaved, e.width, e.height, e.bits);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const int channels = e.alpha ? 4 : 3;
    const int top = (1 << e.bits) - 1;
    for (int y = 0; y < e.height; ++y)
      for (int x = 0; x < e.width; ++x) {
        const int a = x * top / (e.width - 1);
        int v[4] = {(x / 7 + y / 5) % 2 ? top : (x * 37 + y * 11) % (top + 1),
                    x + y < 20 ? 0 : (x * y) % (top + 1), ((x * 5) ^ (y * 3)) % (top + 1), a};
        for (int c = 0; c < channels; ++c) {
          // Colours multiplied by alpha, as such a file holds them.
          const int value = e.premultiplied && c < 3 ? (v[c] * a + top / 2) / top : v[c];
          std::uint8_t* at = plane + static_cast<std::size_t>(y) * stride +
                             (static_cast<std::size_t>(x) * channels + c) * (deep ? 2 : 1);
          at[0] = static_cast<std::uint8_t>(value);
          if (deep) at[1] = static_cast<std::uint8_t>(value >> 8);
        }
      }
    if (e.premultiplied) heif_image_set_premultiplied_alpha(image, 1);
    written = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
                  heif_error_Ok &&
              heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
  }
  heif_image_release(image);
  if (encoder) heif_encoder_release(encoder);
  heif_context_free(context);
  return written;
}

// The layouts libheif's encoders write, 8 and 10 bits, 4:2:0, 4:2:2 and 4:4:4, with straight
// and premultiplied alpha, odd sides, and pictures of many bands: the reader's picture is
// libheif's own interleaved decode laid on white, pixel for pixel.
TEST(HeifReader, ReadsEveryLayoutAsLibheifsOwnInterleavedDecode) {
  const Encoding encodings[] = {
      {heif_compression_HEVC, "420", 8, false, false, 67, 45},
      {heif_compression_HEVC, "422", 8, true, false, 67, 45},
      {heif_compression_HEVC, "444", 8, true, true, 67, 45},
      {heif_compression_HEVC, "420", 10, true, false, 67, 45},
      {heif_compression_HEVC, "444", 10, false, false, 67, 45},
      {heif_compression_HEVC, "420", 10, true, true, 67, 45},
      {heif_compression_HEVC, "420", 8, false, false, 1030, 771},
      {heif_compression_HEVC, "422", 10, true, false, 1030, 771},
      {heif_compression_AV1, "420", 8, true, false, 67, 45},
      {heif_compression_AV1, "444", 8, false, false, 67, 45},
      {heif_compression_AV1, "420", 8, true, true, 1030, 771},
  };
  const std::string path = ::testing::TempDir() + "plotmeter-heif-layout.heif";
  for (const Encoding& e : encodings) {
    SCOPED_TRACE(std::string(e.format == heif_compression_HEVC ? "HEVC " : "AV1 ") + e.chroma +
                 " " + std::to_string(e.bits) + " bits" + (e.alpha ? " alpha" : "") +
                 (e.premultiplied ? " premultiplied" : "") + " " + std::to_string(e.width) + " x " +
                 std::to_string(e.height));
    ASSERT_TRUE(WriteEncoded(e, path)) << "libheif does not encode it";
    const Picture expected = LibheifDecode(path);
    ASSERT_EQ(expected.width, e.width) << "libheif does not decode it";
    const DecodedPicture picture = LoadHeifFile(path, DeclineLoadQuestions());
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, e.bits * (e.alpha ? 4 : 3));
    EXPECT_EQ(testing::FirstDifference(expected, picture.pixels), "");
  }
  std::remove(path.c_str());
}

// ImageMagick's RGBA PNG (chart.ppm with chart-alpha.pgm as alpha) on white, as the PNG reader
// shows it.
Picture ChartWithAlphaOnWhite() {
  return testing::FromSurface(LoadPictureFile(kData + "png/im-rgba.png").pixels);
}

// Colours stored multiplied by alpha are laid on white once: losslessly, the source itself;
// lossy, what avifdec gives (it divides the alpha out again) on white, within the rounding of its
// division, and the source within the loss of heif-enc's file with straight alpha (multiplied
// twice, they were 38 levels off on average). heif-convert writes the samples as stored.
TEST(HeifReader, LaysPremultipliedColoursOnWhiteOnce) {
  const Picture source = ChartWithAlphaOnWhite();
  const DecodedPicture lossless =
      LoadHeifFile(kData + "heif/avifenc-premultiplied-lossless.avif", DeclineLoadQuestions());
  ASSERT_FALSE(lossless.IsNull()) << lossless.reason;
  EXPECT_EQ(lossless.bitsPerPixel, 32);
  EXPECT_EQ(testing::FirstDifference(source, lossless.pixels), "");

  const DecodedPicture lossy =
      LoadHeifFile(kData + "heif/avifenc-premultiplied.avif", DeclineLoadQuestions());
  ASSERT_FALSE(lossy.IsNull()) << lossy.reason;
  const Picture avifdec = testing::FromSurface(
      LoadPictureFile(kData + "heif/avifdec/avifenc-premultiplied.avif.png").pixels);
  EXPECT_LE(testing::CompareChannels(avifdec, testing::FromSurface(lossy.pixels)).max, 2);

  const double straight = testing::CompareChannels(source, HeifConvert("heif-enc-alpha.heic")).mean;
  for (const char* file : {"avifenc-premultiplied.avif", "heif-enc-premultiplied.heic"}) {
    SCOPED_TRACE(file);
    const DecodedPicture picture = LoadHeifFile(kData + "heif/" + file, DeclineLoadQuestions());
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_LT(testing::CompareChannels(source, testing::FromSurface(picture.pixels)).mean,
              straight + 0.5);
  }
}

// The libheif of this machine decodes HEIC (HEVC) and AVIF (AV1): say so where it does not.
TEST(HeifReader, HasTheDecodersOfTheFixtures) {
  EXPECT_TRUE(heif_have_decoder_for_format(heif_compression_HEVC)) << "no HEVC decoder";
  EXPECT_TRUE(heif_have_decoder_for_format(heif_compression_AV1)) << "no AV1 decoder";
}

TEST(HeifReader, PicksFilesByTheirBrands) {
  const auto ftyp = [](std::vector<const char*> brands) {
    Bytes b = {0, 0, 0, std::uint8_t(8 + 4 * brands.size() + 4), 'f', 't', 'y', 'p'};
    for (std::size_t i = 0; i < brands.size(); ++i) {
      b.insert(b.end(), brands[i], brands[i] + 4);
      if (i == 0) b.insert(b.end(), {0, 0, 0, 0});  // the minor version
    }
    return b;
  };
  const struct {
    Bytes bytes;
    bool heif;
  } cases[] = {
      {ftyp({"heic", "mif1"}), true},
      {ftyp({"avif"}), true},
      {ftyp({"isom", "mif1"}), true},
      {ftyp({"mp42", "isom", "avc1"}), false},
      {ftyp({"mp42", "isom", "heic"}), true},
      // A brand beyond the box is not the box's.
      {[&] {
         Bytes b = ftyp({"mp42", "isom"});
         b.insert(b.end(), {'h', 'e', 'i', 'c'});
         return b;
       }(),
       false},
      {Bytes{0, 0, 0, 12, 'f', 't', 'y', 'p', 'h', 'e', 'i'}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasHeifSignature(c.bytes.data(), c.bytes.size()), c.heif)
        << std::string(c.bytes.begin() + 8, c.bytes.end());
  }
}

// A cut file is refused as cut until the picture's data ends, which is the end of the file; its
// 'ftyp' box alone is a whole HEIF file without pictures, a damaged one.
TEST(HeifReader, RefusesEveryCutShortFileAsTruncated) {
  for (const char* file : {"heif-enc.heic", "heif-enc-alpha.heic", "avifenc-irot1.avif"}) {
    SCOPED_TRACE(file);
    const Bytes good = testing::ReadBytes(kData + "heif/" + file);
    ASSERT_FALSE(Decode(good).IsNull());
    for (std::size_t n = 0; n < good.size(); ++n) {
      const DecodedPicture picture = Decode(Bytes(good.begin(), good.begin() + n));
      const PictureError expected = n < 12         ? PictureError::NotAPicture
                                    : n == good[3] ? PictureError::Damaged
                                                   : PictureError::Truncated;
      ASSERT_EQ(picture.error, expected) << n << " bytes: " << picture.reason;
    }
  }
}

std::size_t Find(const Bytes& b, const char* fourcc) {
  for (std::size_t i = 0; i + 4 <= b.size(); ++i)
    if (std::memcmp(&b[i], fourcc, 4) == 0) return i;
  ADD_FAILURE() << "no " << fourcc;
  return 0;
}

TEST(HeifReader, RefusesDamagedAndUndecodableFilesWithTheirKind) {
  // heif-enc's file: a grid of one tile (an 'hvc1' item, 64 x 64, cut to 64 x 48).
  const Bytes good = testing::ReadBytes(kData + "heif/heif-enc.heic");
  const auto changed = [&good](const char* fourcc, std::size_t after, Bytes value) {
    Bytes b = good;
    std::copy(value.begin(), value.end(), b.begin() + Find(good, fourcc) + after);
    return b;
  };
  const struct {
    const char* name;
    Bytes bytes;
    PictureError error;
  } cases[] = {
      {"a primary item that is not there", changed("pitm", 8, {0x77, 0x77}), PictureError::Damaged},
      {"no decoder configuration", changed("hvcC", 0, {'h', 'v', 'c', 'D'}), PictureError::Damaged},
      {"no coded data", changed("mdat", 4, Bytes(good.size() - Find(good, "mdat") - 4, 0)),
       PictureError::Damaged},
      {"a codec libheif does not decode", changed("hvc1", 0, {'v', 'v', 'c', '1'}),
       PictureError::NotAPicture},
      {"a tile 40000 pixels wide", changed("ispe", 8, {0, 0, 0x9C, 0x40}), PictureError::TooLarge},
  };
  for (const auto& c : cases) {
    const DecodedPicture picture = Decode(c.bytes);
    EXPECT_TRUE(picture.IsNull()) << c.name;
    EXPECT_EQ(picture.error, c.error) << c.name << ": " << picture.reason;
    EXPECT_FALSE(picture.reason.empty()) << c.name;
  }
  // A grid, of the picture or of its alpha picture, larger than the picture it makes: refused
  // before libheif allocates it. The 'idat' box of heif-enc's file with alpha holds the two
  // grids' descriptors, 8 bytes each: version, flags, rows - 1, columns - 1, width, height.
  const Bytes alpha = testing::ReadBytes(kData + "heif/heif-enc-alpha.heic");
  for (const std::size_t grid : {0, 8}) {
    Bytes b = alpha;
    const std::size_t at = Find(alpha, "idat") + 4 + grid + 4;
    b[at] = b[at + 2] = 0x75, b[at + 1] = b[at + 3] = 0x30;  // 30000 x 30000
    const DecodedPicture picture = Decode(b);
    EXPECT_EQ(picture.error, PictureError::TooLarge) << grid << ": " << picture.reason;
  }
}

}  // namespace
}  // namespace plotmeter
