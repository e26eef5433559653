// libFuzzer harness for the JPEG reader: any input decodes to a consistent picture or is refused
// with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "JpegReader.h"

namespace {

// A few bytes of progressive JPEG may rightly describe gigabytes of picture and coefficients;
// above 16 Mpixel an input would only measure memory against -rss_limit_mb, not find faults.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plotmeter::DecodedPicture picture = plotmeter::DecodeJpeg(data, size, kMaxPixels);
  if (picture.IsNull()) {
    if (picture.error == plotmeter::PictureError::None || picture.reason.empty() ||
        picture.bitsPerPixel != 0)
      std::abort();
    return 0;
  }
  const int bpp = picture.bitsPerPixel;
  if (picture.error != plotmeter::PictureError::None || !(bpp == 8 || bpp == 24 || bpp == 32))
    std::abort();
  // Every pixel must have been written with a COLORREF: the top byte is always 0.
  std::uint32_t top = 0;
  for (std::size_t i = 0; i < picture.pixels.PixelCount(); ++i) top |= picture.pixels.Data()[i];
  if (top >> 24) std::abort();
  return 0;
}
