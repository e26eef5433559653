// libFuzzer harness for the WebP reader: any input decodes to a consistent picture or is refused
// with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "CheckPicture.h"
#include "FuzzQuestions.h"
#include "WebpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plotmeter::fuzz::CheckPicture(plotmeter::DecodeWebp(data, size, plotmeter::fuzz::Questions()),
                                [](int bpp) { return bpp == 24 || bpp == 32; });
  return 0;
}
