/*
 * Moves pictures between files, surfaces and plain pixel vectors so that tests can compare a
 * decoder's output with a reference. Both the PNM reader and the copy from a surface yield the
 * same plain form, and an empty picture stands for failure. The cut sweep builds on these: it
 * decodes the whole input once, keeps a plain copy as the reference, then holds the result of
 * every shorter prefix against it until one breaks the rule.
 */
#include "TestPicture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace plotmeter::testing {

namespace fs = std::filesystem;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators take the raw bytes; formatted extraction would skip those that look
  // like blanks.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Picture FromSurface(const PixelSurface& surface) {
  Picture picture;
  if (surface.IsNull()) return picture;
  picture.width = surface.Width();
  picture.height = surface.Height();
  // The pixels are copied, so the picture outlives the surface.
  picture.pixels.assign(surface.Data(), surface.Data() + surface.PixelCount());
  return picture;
}

Picture ReadPnm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  // Exactly one character is taken, since the first sample may itself have the value of a blank.
  in.get();  // the one blank before the samples
  const bool colour = magic == "P6";
  // The stream test catches a header that is short or not numeric. The sides are checked before
  // they size the buffer, and a maxval up to 255 means one byte per sample.
  if (!in || !(colour || magic == "P5") || width < 1 || height < 1 || maxval < 1 || maxval > 255)
    return {};
  Picture picture;
  picture.width = width;
  picture.height = height;
  const std::size_t channels = colour ? 3 : 1;
  std::vector<unsigned char> samples(channels * width * height);
  if (!in.read(reinterpret_cast<char*>(samples.data()),
               static_cast<std::streamsize>(samples.size())))
    return {};
  for (std::size_t i = 0; i < samples.size(); i += channels) {
    auto at = [&](std::size_t c) {
      // Grey repeats its one sample in all three channels. With maxval 15, a sample of 7 becomes 7
      // * 255 / 15 = 119.
      return static_cast<std::uint8_t>(samples[i + (colour ? c : 0)] * 255 / maxval);
    };
    picture.pixels.push_back(MakeColor(at(0), at(1), at(2)));
  }
  return picture;
}

std::string FirstDifference(const Picture& expected, const PixelSurface& actual) {
  std::ostringstream out;
  if (actual.IsNull()) return "no picture";
  // Sizes are settled first because the loop below indexes both pictures with the expected sides.
  if (actual.Width() != expected.width || actual.Height() != expected.height) {
    out << "size " << actual.Width() << " x " << actual.Height() << ", expected " << expected.width
        << " x " << expected.height;
    return out.str();
  }
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (actual.GetPixel(x, y) != expected.At(x, y)) {
        out << "pixel (" << x << ", " << y << ") is 0x" << std::hex << actual.GetPixel(x, y)
            << ", expected 0x" << expected.At(x, y);
        return out.str();
      }
    }
  }
  return "";
}

ChannelError CompareChannels(const Picture& expected, const Picture& actual) {
  ChannelError error;
  double sum = 0;
  for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
    // Shifts 0, 8 and 16 pick red, green and blue; the top byte is not compared.
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = (expected.pixels[i] >> shift) & 0xFF;
      const int b = (actual.pixels[i] >> shift) & 0xFF;
      error.max = std::max(error.max, std::abs(a - b));
      sum += std::abs(a - b);
    }
  }
  error.mean = sum / (3.0 * static_cast<double>(expected.pixels.size()));
  return error;
}

TempFolder::TempFolder()
    : path_(fs::temp_directory_path() /
            ("plotmeter_test_" + std::to_string(std::random_device{}()))) {
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The overload with an error code is used because an exception leaving a destructor would end
  // the test program.
  fs::remove_all(path_, ignored);
}

CutSweep SweepCuts(const std::function<DecodedPicture(const Bytes&)>& decode, const Bytes& whole,
                   std::size_t signatureBytes) {
  CutSweep sweep;
  const DecodedPicture full = decode(whole);
  if (full.IsNull()) return {whole.size(), "the whole file is refused: " + full.reason};
  const Picture expected = FromSurface(full.pixels);
  // Until a prefix loads, this stays at the full length, so no refusal can count as coming after a
  // success.
  sweep.firstWhole = whole.size();
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // Each prefix gets a vector of its own, so the bytes cut off do not lie behind it in the same
    // buffer.
    const DecodedPicture picture = decode(Bytes(whole.begin(), whole.begin() + n));
    const std::string at = std::to_string(n) + " bytes: ";
    if (!picture.IsNull()) {
      sweep.firstWhole = std::min(sweep.firstWhole, n);
      const std::string difference = FirstDifference(expected, picture.pixels);
      if (!difference.empty()) return {sweep.firstWhole, at + difference};
    } else if (n > sweep.firstWhole) {
      // Once 90 bytes have loaded, for example, a refusal at 95 is a fault: more data must not
      // undo a success.
      return {sweep.firstWhole, at + "refused after " + std::to_string(sweep.firstWhole) +
                                    " bytes loaded: " + picture.reason};
    } else if (picture.error !=
               (n < signatureBytes ? PictureError::NotAPicture : PictureError::Truncated)) {
      // With a signature of 8 bytes, a prefix of 7 must be refused as no picture and one of 8 as
      // truncated.
      return {sweep.firstWhole, at + "refused as another kind: " + picture.reason};
    }
  }
  return sweep;
}

}  // namespace plotmeter::testing
