// libFuzzer harness for the PNG reader: any input decodes to a consistent picture or is refused
// with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PngReader.h"

namespace {

// A few bytes of PNG may rightly unpack to gigabytes; above 16 Mpixel (64 MB of picture) an
// input would only measure memory against -rss_limit_mb, not find faults.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

bool IsPngDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 48:
    case 64:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plotmeter::DecodedPicture picture = plotmeter::DecodePng(data, size, kMaxPixels);
  if (picture.IsNull()) {
    if (picture.error == plotmeter::PictureError::None || picture.reason.empty() ||
        picture.bitsPerPixel != 0)
      std::abort();
    return 0;
  }
  if (picture.error != plotmeter::PictureError::None || !IsPngDepth(picture.bitsPerPixel))
    std::abort();
  // Every pixel must have been written with a COLORREF: the top byte is always 0.
  std::uint32_t top = 0;
  for (std::size_t i = 0; i < picture.pixels.PixelCount(); ++i) top |= picture.pixels.Data()[i];
  if (top >> 24) std::abort();
  return 0;
}
