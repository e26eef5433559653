// What the picture reader suites share: reading and writing files, the reference pictures
// under tests/data/sources, and comparing a decoded picture with an expected one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DecodedPicture.h"
#include "PixelSurface.h"

namespace plotmeter::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::filesystem::path& path);  // empty when unreadable
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

// A picture as plain COLORREFs, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;

  COLORREF& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture FromSurface(const PixelSurface& surface);

// A binary PGM (P5, grey) or PPM (P6) with a maxval up to 255, samples scaled to 0..255
// (v * 255 / maxval, exact for the maxvals 1, 3, 15 and 255 that PNG bit depths give). Empty
// when the file is not one.
Picture ReadPnm(const std::filesystem::path& path);

// "" when actual has expected's size and pixels, else where and how they first differ.
std::string FirstDifference(const Picture& expected, const PixelSurface& actual);

// How far actual lies from expected, channel by channel, for lossy formats.
struct ChannelError {
  int max = 0;      // largest difference of one channel of one pixel
  double mean = 0;  // mean difference over every channel of every pixel
};
// Both must have the same size.
ChannelError CompareChannels(const Picture& expected, const Picture& actual);

// Decodes every prefix of `whole`, a file that decodes, shortest first. firstWhole: the length of
// the shortest prefix that gives a picture. fault: "" when every shorter prefix is refused, as
// NotAPicture while shorter than signatureBytes and as Truncated from there, and every longer one
// gives the whole file's pixels; else the first prefix that does otherwise, and how.
struct CutSweep {
  std::size_t firstWhole = 0;
  std::string fault;
};
CutSweep SweepCuts(const std::function<DecodedPicture(const Bytes&)>& decode, const Bytes& whole,
                   std::size_t signatureBytes);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace plotmeter::testing
