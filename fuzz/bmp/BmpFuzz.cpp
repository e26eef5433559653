// libFuzzer harness for the bitmap reader: any input decodes to a consistent picture or is
// refused with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "BmpReader.h"
#include "CheckPicture.h"

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// An RLE stream of a few bytes may rightly declare a picture of gigabytes (its end-of-bitmap
// marker leaves the rest at palette entry 0). Such inputs would only measure memory, not find
// faults, so the harness skips RLE inputs above 16 Mpixel.
bool IsHugeRle(const std::uint8_t* data, std::size_t size) {
  if (size < 34 || U32(data + 14) < 20) return false;
  const std::uint32_t compression = U32(data + 30);
  if (compression != 1 && compression != 2) return false;
  const std::int64_t w = static_cast<std::int32_t>(U32(data + 18));
  const std::int64_t h = static_cast<std::int32_t>(U32(data + 22));
  return std::llabs(w) * std::llabs(h) > (std::int64_t{1} << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (IsHugeRle(data, size)) return 0;
  plotmeter::fuzz::CheckPicture(plotmeter::DecodeBmp(data, size), [](int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  });
  return 0;
}
