// libFuzzer harness for the GIF reader: any input decodes to a consistent picture or is refused
// with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "CheckPicture.h"
#include "GifReader.h"

namespace {

// A 13-byte screen descriptor may rightly ask for 4 Gpixel; above 16 Mpixel an input would only
// measure memory against -rss_limit_mb, not find faults.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plotmeter::fuzz::CheckPicture(plotmeter::DecodeGif(data, size, kMaxPixels),
                                [](int bpp) { return bpp >= 1 && bpp <= 8; });
  return 0;
}
