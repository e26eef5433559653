// libFuzzer harness for the GIF reader: any input decodes to a consistent picture or is refused
// with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "CheckPicture.h"
#include "FuzzQuestions.h"
#include "GifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plotmeter::fuzz::CheckPicture(plotmeter::DecodeGif(data, size, plotmeter::fuzz::Questions()),
                                [](int bpp) { return bpp >= 1 && bpp <= 8; });
  return 0;
}
