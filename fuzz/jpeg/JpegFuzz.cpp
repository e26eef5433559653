// libFuzzer harness for the JPEG reader: any input decodes to a consistent picture or is refused
// with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "CheckPicture.h"
#include "FuzzQuestions.h"
#include "JpegReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plotmeter::fuzz::CheckPicture(plotmeter::DecodeJpeg(data, size, plotmeter::fuzz::Questions()),
                                [](int bpp) { return bpp == 8 || bpp == 24 || bpp == 32; });
  return 0;
}
