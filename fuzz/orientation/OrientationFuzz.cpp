// libFuzzer harness for the Exif orientation: any data gives an orientation of 1 to 8, and the
// picture that orientation shows holds the stored pixels, each once, with the sides swapped
// from 5 on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plotmeter;
  const int orientation = ReadExifOrientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();
  // A small picture of distinct pixels, its sides from the data's length.
  const int width = 1 + static_cast<int>(size % 23), height = 1 + static_cast<int>(size / 23 % 19);
  PixelSurface stored = PixelSurface::Allocate(width, height);
  if (stored.IsNull()) return 0;
  for (std::size_t i = 0; i < stored.PixelCount(); ++i) stored.Data()[i] = static_cast<COLORREF>(i);
  const PixelSurface shown = OrientPicture(std::move(stored), orientation);
  if (shown.IsNull()) return 0;
  const bool swapped = orientation >= 5;
  if (shown.Width() != (swapped ? height : width) || shown.Height() != (swapped ? width : height))
    std::abort();
  bool seen[23 * 19] = {};
  for (std::size_t i = 0; i < shown.PixelCount(); ++i) {
    const COLORREF p = shown.Data()[i];
    if (p >= shown.PixelCount() || seen[p]) std::abort();
    seen[p] = true;
  }
  return 0;
}
