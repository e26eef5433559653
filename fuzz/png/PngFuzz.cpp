// libFuzzer harness for the PNG reader: any input decodes to a consistent picture or is refused
// with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "CheckPicture.h"
#include "FuzzQuestions.h"
#include "PngReader.h"

namespace {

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
  plotmeter::fuzz::CheckPicture(plotmeter::DecodePng(data, size, plotmeter::fuzz::Questions()),
                                IsPngDepth);
  return 0;
}
