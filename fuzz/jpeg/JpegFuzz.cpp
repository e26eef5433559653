// libFuzzer harness for the JPEG reader: any input decodes to a consistent picture or is refused
// with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "CheckPicture.h"
#include "JpegReader.h"

namespace {

// A few bytes of progressive JPEG may rightly describe gigabytes of picture and coefficients;
// above 16 Mpixel an input would only measure memory against -rss_limit_mb, not find faults.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plotmeter::fuzz::CheckPicture(plotmeter::DecodeJpeg(data, size, kMaxPixels),
                                [](int bpp) { return bpp == 8 || bpp == 24 || bpp == 32; });
  return 0;
}
