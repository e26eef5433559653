// libFuzzer harness for the PDF reader: any input draws a consistent picture or is refused
// with a kind and a reason, without a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "CheckPicture.h"
#include "PdfReader.h"

namespace {

// The first page at a low resolution, and a No to any page above 4 Mpixel: a media box may
// rightly ask for 14400 points a side, which would only measure memory and time, not find
// faults.
class FuzzQuestions final : public plotmeter::ILoadQuestions {
 public:
  std::uint64_t LargePictureBytes() const override { return std::uint64_t{16} << 20; }
  bool AgreeToLargePicture(const plotmeter::PictureSize&) override { return false; }
  std::optional<plotmeter::PageChoice> ChoosePage(int) override {
    return plotmeter::PageChoice{1, 36};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzQuestions questions;
  plotmeter::fuzz::CheckPicture(plotmeter::DecodePdf(data, size, questions),
                                [](int bpp) { return bpp == 24; });
  return 0;
}
