// The JPEG reader on files TurboJPEG writes here (baseline and progressive, subsampled, grey,
// CMYK), on files the everyday tools wrote, and on cut-short and damaged files.
#include "JpegReader.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "TestPicture.h"

namespace plotmeter {
namespace {

using testing::Bytes;
using testing::Picture;

const std::string kData = PLOTMETER_TEST_DATA_DIR;

struct JpegSpec {
  int width = 37, height = 23;  // not whole MCUs
  int pixelFormat = TJPF_RGB;   // TJPF_RGB, TJPF_GRAY or TJPF_CMYK
  int subsampling = TJSAMP_444;
  int quality = 100;
  bool progressive = false;
};

// Smooth ramps, different in each channel, so that the loss stays small and a swapped or
// mirrored channel shows.
std::uint8_t Ramp(int x, int y, int c, const JpegSpec& s) {
  const int w = std::max(1, s.width - 1), h = std::max(1, s.height - 1);
  const int v[4] = {x * 255 / w, y * 255 / h, (x + y) * 255 / (w + h), 255 - y * 128 / h};
  return static_cast<std::uint8_t>(v[c]);
}

Bytes EncodeJpeg(const JpegSpec& s) {
  const int channels = tjPixelSize[s.pixelFormat];
  std::vector<unsigned char> source;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int c = 0; c < channels; ++c) source.push_back(Ramp(x, y, c, s));
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int ok = tjCompress2(tj, source.data(), s.width, 0, s.height, s.pixelFormat, &jpeg, &size,
                             s.pixelFormat == TJPF_GRAY ? TJSAMP_GRAY : s.subsampling, s.quality,
                             s.progressive ? TJFLAG_PROGRESSIVE : 0);
  EXPECT_EQ(ok, 0) << tjGetErrorStr2(tj);
  Bytes bytes(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(tj);
  return bytes;
}

// The colours the ramps stand for: grey as three equal channels, CMYK as Adobe's inverted
// samples, red = C * K / 255.
Picture Expected(const JpegSpec& s) {
  Picture picture;
  picture.width = s.width;
  picture.height = s.height;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      std::uint8_t rgb[3];
      for (int c = 0; c < 3; ++c) {
        if (s.pixelFormat == TJPF_GRAY)
          rgb[c] = Ramp(x, y, 0, s);
        else if (s.pixelFormat == TJPF_CMYK)
          rgb[c] =
              static_cast<std::uint8_t>(std::lround(Ramp(x, y, c, s) * Ramp(x, y, 3, s) / 255.0));
        else
          rgb[c] = Ramp(x, y, c, s);
      }
      picture.pixels.push_back(MakeColor(rgb[0], rgb[1], rgb[2]));
    }
  }
  return picture;
}

DecodedPicture Decode(const Bytes& bytes) { return DecodeJpeg(bytes.data(), bytes.size()); }

TEST(JpegReader, DecodesBaselineProgressiveGreyAndCmyk) {
  struct Case {
    const char* name;
    JpegSpec spec;
    int bitsPerPixel;
    int maxError;  // the largest channel difference JPEG's loss leaves here
  } cases[] = {
      {"baseline 4:4:4", {37, 23, TJPF_RGB, TJSAMP_444, 100, false}, 24, 4},
      {"baseline 4:2:0", {37, 23, TJPF_RGB, TJSAMP_420, 90, false}, 24, 12},
      {"baseline 4:2:2", {37, 23, TJPF_RGB, TJSAMP_422, 90, false}, 24, 12},
      {"progressive 4:4:4", {37, 23, TJPF_RGB, TJSAMP_444, 100, true}, 24, 4},
      {"progressive 4:2:0", {37, 23, TJPF_RGB, TJSAMP_420, 90, true}, 24, 12},
      {"grey", {37, 23, TJPF_GRAY, TJSAMP_GRAY, 100, false}, 8, 4},
      {"grey progressive", {37, 23, TJPF_GRAY, TJSAMP_GRAY, 100, true}, 8, 4},
      {"CMYK (as YCCK)", {37, 23, TJPF_CMYK, TJSAMP_444, 100, false}, 32, 4},
      {"one pixel", {1, 1, TJPF_RGB, TJSAMP_420, 100, false}, 24, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPicture picture = Decode(EncodeJpeg(c.spec));
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.error, PictureError::None);
    EXPECT_EQ(picture.bitsPerPixel, c.bitsPerPixel);
    const Picture actual = testing::FromSurface(picture.pixels);
    ASSERT_EQ(actual.width, c.spec.width);
    ASSERT_EQ(actual.height, c.spec.height);
    for (COLORREF p : actual.pixels) ASSERT_EQ(p >> 24, 0u) << "not a COLORREF";
    EXPECT_LE(testing::CompareChannels(Expected(c.spec), actual).max, c.maxError);
  }
}

TEST(JpegReader, ReadsTheFilesOfEverydayToolsCloseToTheirSources) {
  struct ToolFile {
    const char* file;
    const char* source;
    int bitsPerPixel;
  } files[] = {
      {"im-baseline.jpg", "chart.ppm", 24},
      {"im-progressive.jpg", "chart.ppm", 24},
      {"im-grey.jpg", "chart-grey.pgm", 8},
      {"im-cmyk.jpg", "chart.ppm", 32},
      {"gm-baseline.jpg", "chart.ppm", 24},
      {"netpbm-baseline.jpg", "chart.ppm", 24},
      {"netpbm-progressive.jpg", "chart.ppm", 24},
      {"netpbm-grey.jpg", "chart-grey.pgm", 8},
      {"pillow-baseline.jpg", "chart.ppm", 24},
      {"pillow-progressive.jpg", "chart.ppm", 24},
      {"pillow-cmyk.jpg", "chart.ppm", 32},
      {"cjpeg-sample-1x4.jpg", "chart.ppm", 24},
      {"cjpeg-sample-2x2-1x1-2x1.jpg", "chart.ppm", 24},
      {"cjpeg-progressive-1x4.jpg", "chart.ppm", 24},
  };
  for (const ToolFile& f : files) {
    SCOPED_TRACE(f.file);
    const Picture expected = testing::ReadPnm(kData + "/sources/" + f.source);
    const DecodedPicture picture = LoadJpegFile(kData + "/jpeg/" + f.file);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, f.bitsPerPixel);
    const Picture actual = testing::FromSurface(picture.pixels);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    // Sharp one-pixel lines ring in JPEG, but a colour convention taken wrong (inverted CMYK,
    // grey) changes the white background, and with it the mean, by far more.
    EXPECT_LT(testing::CompareChannels(expected, actual).mean, 12.0);
  }
}

// --- refusals -------------------------------------------------------------------------------

// Offset of the first byte of entropy-coded data of the first scan.
std::size_t ScanStart(const Bytes& b) {
  for (std::size_t at = 2; at + 4 <= b.size();) {
    const std::size_t length = (std::size_t{b[at + 2]} << 8) | b[at + 3];
    if (b[at + 1] == 0xDA) return at + 2 + length;
    at += 2 + length;
  }
  ADD_FAILURE() << "no scan";
  return 2;
}

std::size_t FindMarker(const Bytes& b, std::uint8_t marker) {
  for (std::size_t at = 0; at + 1 < b.size(); ++at)
    if (b[at] == 0xFF && b[at + 1] == marker) return at;
  ADD_FAILURE() << "no marker " << int(marker);
  return 0;
}

Bytes SoundJpeg(bool progressive) {
  JpegSpec spec;
  spec.subsampling = TJSAMP_420;
  spec.quality = 90;
  spec.progressive = progressive;
  return EncodeJpeg(spec);
}

// Cut after its last entropy-coded byte (inside or before its end-of-image marker) a file is
// whole, baseline or progressive; cut before, it is short of rows or of scans (a progressive file
// cut between two scans among them).
TEST(JpegReader, RefusesEveryCutShortFileAsTruncated) {
  for (const bool progressive : {false, true}) {
    const Bytes good = SoundJpeg(progressive);
    const DecodedPicture whole = Decode(good);
    ASSERT_FALSE(whole.IsNull());
    for (std::size_t n = 0; n < good.size(); ++n) {
      const DecodedPicture picture = Decode(Bytes(good.begin(), good.begin() + n));
      if (n >= good.size() - 2) {
        ASSERT_FALSE(picture.IsNull()) << n << " bytes: " << picture.reason;
        EXPECT_EQ(testing::FirstDifference(testing::FromSurface(whole.pixels), picture.pixels), "")
            << n;
        continue;
      }
      ASSERT_TRUE(picture.IsNull()) << n;
      // Shorter than the start-of-image marker and the next marker's first byte, the bytes cannot
      // be told from another format.
      ASSERT_EQ(picture.error, n < 3 ? PictureError::NotAPicture : PictureError::Truncated)
          << (progressive ? "progressive, " : "baseline, ") << n << " bytes: " << picture.reason;
      ASSERT_EQ(picture.bitsPerPixel, 0);
    }
  }
  // The progressive files of the everyday tools, with their scan scripts: short of a scan, or of
  // part of one, wherever they are cut.
  for (const char* file : {"im-progressive.jpg", "pillow-progressive.jpg", "netpbm-progressive.jpg",
                           "cjpeg-progressive-1x4.jpg"}) {
    SCOPED_TRACE(file);
    const Bytes good = testing::ReadBytes(kData + "/jpeg/" + file);
    for (std::size_t n = 3; n + 2 < good.size(); ++n)
      ASSERT_EQ(Decode(Bytes(good.begin(), good.begin() + n)).error, PictureError::Truncated) << n;
    EXPECT_FALSE(Decode(Bytes(good.begin(), good.end() - 2)).IsNull());
  }
}

// Progressive files of the everyday tools without their end-of-image marker: djpeg gives the
// whole picture (djpeg/<name>.ppm), and so does the reader.
TEST(JpegReader, ReadsProgressiveFilesWithoutTheirEndMarkerAsDjpegDoes) {
  for (const char* name : {"im-progressive-no-end", "pillow-progressive-no-end"}) {
    SCOPED_TRACE(name);
    const Picture expected = testing::ReadPnm(kData + "/jpeg/djpeg/" + name + ".ppm");
    ASSERT_FALSE(expected.pixels.empty());
    const DecodedPicture picture = Decode(testing::ReadBytes(kData + "/jpeg/" + name + ".jpg"));
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(testing::FirstDifference(expected, picture.pixels), "");
  }
}

// TurboJPEG decodes them whole as the reference: the same library with the same settings.
TEST(JpegReader, DecodesSamplingLayoutsTurboJpegCannotName) {
  for (const char* file :
       {"cjpeg-sample-1x4.jpg", "cjpeg-sample-2x2-1x1-2x1.jpg", "cjpeg-progressive-1x4.jpg"}) {
    SCOPED_TRACE(file);
    const Bytes bytes = testing::ReadBytes(kData + "/jpeg/" + file);
    tjhandle tj = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    EXPECT_NE(tjDecompressHeader3(tj, bytes.data(), bytes.size(), &width, &height, &subsampling,
                                  &colorspace),
              0)
        << "TurboJPEG names the layout now";
    Picture expected;
    expected.width = 64;
    expected.height = 48;
    std::vector<unsigned char> rgb(64 * 48 * 3);
    ASSERT_EQ(tjDecompress2(tj, bytes.data(), bytes.size(), rgb.data(), 64, 0, 48, TJPF_RGB, 0), 0)
        << tjGetErrorStr2(tj);
    tjDestroy(tj);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
      expected.pixels.push_back(MakeColor(rgb[i], rgb[i + 1], rgb[i + 2]));
    const DecodedPicture picture = Decode(bytes);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(picture.bitsPerPixel, 24);
    EXPECT_EQ(testing::FirstDifference(expected, picture.pixels), "");
  }
}

// Warnings once the picture is whole concern nothing shown; before, they refuse it.
TEST(JpegReader, AcceptsJunkBeforeTheEndOfImageMarker) {
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const Bytes good = SoundJpeg(progressive);
    const Picture whole = testing::FromSurface(Decode(good).pixels);
    ASSERT_EQ(good[good.size() - 2], 0xFF);
    ASSERT_EQ(good[good.size() - 1], 0xD9);
    for (const Bytes& junk : {Bytes{'j', 'u', 'n', 'k'}, Bytes{0x00}, Bytes(3000, 0x55)}) {
      Bytes bytes = good;
      bytes.insert(bytes.end() - 2, junk.begin(), junk.end());
      const DecodedPicture picture = Decode(bytes);
      ASSERT_FALSE(picture.IsNull()) << junk.size() << " bytes of junk: " << picture.reason;
      EXPECT_EQ(testing::FirstDifference(whole, picture.pixels), "");
    }
    // Junk followed by no end-of-image marker: every scan is there, the picture whole.
    Bytes noEnd(good.begin(), good.end() - 2);
    noEnd.insert(noEnd.end(), {'j', 'u', 'n', 'k'});
    const DecodedPicture picture = Decode(noEnd);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(testing::FirstDifference(whole, picture.pixels), "");
  }
  // A warning before the last row still refuses: junk in place of the last rows' data.
  Bytes bytes = SoundJpeg(false);
  const std::size_t end = bytes.size() - 2;
  for (std::size_t i = end - 40; i < end; ++i) bytes[i] = 0x00;
  bytes.insert(bytes.end() - 2, {0xFF, 0xD0});  // a restart marker where none belongs
  EXPECT_TRUE(Decode(bytes).IsNull());
}

TEST(JpegReader, RefusesDamagedFilesWithTheirKind) {
  struct Damage {
    const char* name;
    bool progressive;
    std::function<void(Bytes&)> apply;
    PictureError error;
  } damages[] = {
      // Stuffed 0xFF bytes make a run of one bits, which is no Huffman code.
      {"a run of one bits in the scan", false,
       [](Bytes& b) {
         const std::size_t at = ScanStart(b) + 20;
         for (int i = 0; i < 8; i += 2) b[at + i] = 0xFF, b[at + i + 1] = 0x00;
       },
       PictureError::Damaged},
      {"a marker inside a progressive scan", true,
       [](Bytes& b) {
         const std::size_t at = ScanStart(b) + 10;
         b[at] = 0xFF, b[at + 1] = 0xC4;
       },
       PictureError::Damaged},
      {"a scan whose component is not in the frame", false,
       [](Bytes& b) { b[FindMarker(b, 0xDA) + 5] = 9; }, PictureError::Damaged},
      {"a quantisation table numbered 7", false, [](Bytes& b) { b[FindMarker(b, 0xDB) + 4] = 7; },
       PictureError::Damaged},
      {"12-bit samples", false, [](Bytes& b) { b[FindMarker(b, 0xC0) + 4] = 12; },
       PictureError::NotAPicture},
      {"lossless coding", false, [](Bytes& b) { b[FindMarker(b, 0xC0) + 1] = 0xC3; },
       PictureError::NotAPicture},
      {"another format's signature", false, [](Bytes& b) { b[1] = 0xD9; },
       PictureError::NotAPicture},
      // libjpeg's codes, however TurboJPEG words them: IMAGE_TOO_BIG, SOS_NO_SOF, BAD_SAMPLING.
      {"a height above libjpeg's limit", false,
       [](Bytes& b) { b[FindMarker(b, 0xC0) + 5] = 0xFF, b[FindMarker(b, 0xC0) + 6] = 0xFF; },
       PictureError::TooLarge},
      {"a height above libjpeg's limit, progressive", true,
       [](Bytes& b) { b[FindMarker(b, 0xC2) + 5] = 0xFF, b[FindMarker(b, 0xC2) + 6] = 0xFF; },
       PictureError::TooLarge},
      {"a scan before any frame", false, [](Bytes& b) { b[FindMarker(b, 0xC0) + 1] = 0xEF; },
       PictureError::Damaged},
      {"a sampling factor of 5", false, [](Bytes& b) { b[FindMarker(b, 0xC0) + 11] = 0x55; },
       PictureError::Damaged},
  };
  for (const Damage& d : damages) {
    Bytes bytes = SoundJpeg(d.progressive);
    d.apply(bytes);
    const DecodedPicture picture = Decode(bytes);
    EXPECT_TRUE(picture.IsNull()) << d.name;
    EXPECT_EQ(picture.error, d.error) << d.name << ": " << picture.reason;
    EXPECT_FALSE(picture.reason.empty()) << d.name;
  }
}

// Large pictures with one scan are decoded in bands of rows, a decoder a band (on a machine of
// more than one CPU): the pixels are those of TurboJPEG decoding the whole file at once, and a
// fault anywhere is told as one decoder tells it.
struct LargeJpeg {
  const char* name;
  int pixelFormat;
  int subsampling;
};

Bytes EncodeLarge(const LargeJpeg& c, int width, int height) {
  const int channels = tjPixelSize[c.pixelFormat];
  std::vector<unsigned char> source(static_cast<std::size_t>(width) * height * channels);
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < source.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    const std::size_t pixel = i / channels, x = pixel % width, y = pixel / width;
    source[i] =
        static_cast<unsigned char>((x * 7 + y * 3 + (i % channels) * 50 + (noise >> 28)) & 0xFF);
  }
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(tj, source.data(), width, 0, height, c.pixelFormat, &jpeg, &size,
                        c.subsampling, 90, 0),
            0)
      << tjGetErrorStr2(tj);
  Bytes bytes(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(tj);
  return bytes;
}

Picture DecodedByTurboJpeg(const Bytes& bytes, bool cmyk) {
  tjhandle tj = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  EXPECT_EQ(tjDecompressHeader3(tj, bytes.data(), bytes.size(), &width, &height, &subsampling,
                                &colorspace),
            0);
  std::vector<unsigned char> out(static_cast<std::size_t>(width) * height * 4);
  EXPECT_EQ(tjDecompress2(tj, bytes.data(), bytes.size(), out.data(), width, 0, height,
                          cmyk ? TJPF_CMYK : TJPF_RGBX, 0),
            0)
      << tjGetErrorStr2(tj);
  tjDestroy(tj);
  Picture picture;
  picture.width = width;
  picture.height = height;
  for (std::size_t i = 0; i < out.size(); i += 4) {
    if (!cmyk) {
      picture.pixels.push_back(MakeColor(out[i], out[i + 1], out[i + 2]));
      continue;
    }
    const unsigned k = out[i + 3];  // inverted CMYK: red = C * K / 255, rounded
    picture.pixels.push_back(MakeColor(static_cast<std::uint8_t>((out[i] * k + 127) / 255),
                                       static_cast<std::uint8_t>((out[i + 1] * k + 127) / 255),
                                       static_cast<std::uint8_t>((out[i + 2] * k + 127) / 255)));
  }
  return picture;
}

TEST(JpegReader, LargePicturesDecodeInBandsAsOneDecoderDoes) {
  const LargeJpeg cases[] = {
      {"4:2:0", TJPF_RGB, TJSAMP_420},  {"4:2:2", TJPF_RGB, TJSAMP_422},
      {"4:4:4", TJPF_RGB, TJSAMP_444},  {"4:4:0", TJPF_RGB, TJSAMP_440},
      {"grey", TJPF_GRAY, TJSAMP_GRAY}, {"CMYK", TJPF_CMYK, TJSAMP_444},
  };
  for (const LargeJpeg& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = EncodeLarge(c, 1283, 901);  // 1.16 Mpixel, not whole MCUs
    const DecodedPicture picture = Decode(bytes);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(testing::FirstDifference(DecodedByTurboJpeg(bytes, c.pixelFormat == TJPF_CMYK),
                                       picture.pixels),
              "");
  }
}

TEST(JpegReader, LargePicturesTellAFaultAsOneDecoderDoes) {
  const Bytes good = EncodeLarge({"4:2:0", TJPF_RGB, TJSAMP_420}, 1600, 1200);
  const Picture whole = DecodedByTurboJpeg(good, false);
  const std::size_t scan = ScanStart(good);
  const std::size_t late = scan + (good.size() - scan) * 7 / 10;  // in a later band's rows
  {
    Bytes bytes = good;
    bytes[late] = 0xFF, bytes[late + 1] = 0xD3;  // a restart marker where none belongs
    const DecodedPicture picture = Decode(bytes);
    EXPECT_EQ(picture.error, PictureError::Damaged) << picture.reason;
    EXPECT_NE(picture.reason.find("Corrupt JPEG data"), std::string::npos) << picture.reason;
  }
  {
    const DecodedPicture picture = Decode(Bytes(good.begin(), good.begin() + late));
    EXPECT_EQ(picture.error, PictureError::Truncated) << picture.reason;
  }
  {
    Bytes bytes = good;
    bytes.insert(bytes.end() - 2, {'j', 'u', 'n', 'k'});
    const DecodedPicture picture = Decode(bytes);
    ASSERT_FALSE(picture.IsNull()) << picture.reason;
    EXPECT_EQ(testing::FirstDifference(whole, picture.pixels), "");
  }
}

}  // namespace
}  // namespace plotmeter
