// libFuzzer harness for the bitmap reader: any input decodes to a consistent picture or is
// refused with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "BmpReader.h"
#include "CheckPicture.h"
#include "FuzzQuestions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An RLE stream of a few bytes may rightly declare a picture of gigabytes (its end-of-bitmap
  // marker leaves the rest at palette entry 0): FuzzQuestions caps it.
  plotmeter::fuzz::CheckPicture(
      plotmeter::DecodeBmp(data, size, plotmeter::fuzz::Questions()), [](int bpp) {
        return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
      });
  return 0;
}
