#include "LoadQuestions.h"

#include <limits>

#include "MemoryProbe.h"

namespace plotmeter {

std::uint64_t LargePictureBytesFor(std::optional<std::uint64_t> physical) {
  return physical ? *physical / 4 : std::numeric_limits<std::uint64_t>::max();
}

std::uint64_t ILoadQuestions::LargePictureBytes() const {
  return LargePictureBytesFor(Memory().Read().physical);
}

namespace {

class CDeclineLoadQuestions final : public ILoadQuestions {
 public:
  bool AgreeToLargePicture(const PictureSize&) override { return false; }
  std::optional<PageChoice> ChoosePage(int) override { return PageChoice{}; }
};

}  // namespace

ILoadQuestions& DeclineLoadQuestions() {
  static CDeclineLoadQuestions questions;
  return questions;
}

std::optional<DecodedPicture> RefuseBeforeAllocating(std::int64_t width, std::int64_t height,
                                                     ILoadQuestions& questions) {
  if (!questions.Memory().CanAllocate(width, height)) return RefuseNoMemoryFor(width, height);
  const PictureSize size{width, height, static_cast<std::uint64_t>(width) * height * 4};
  if (size.bytes > questions.LargePictureBytes() && !questions.AgreeToLargePicture(size))
    return RefusePicture(PictureError::Cancelled, "the user declined a " + std::to_string(width) +
                                                      " x " + std::to_string(height) + " picture");
  return std::nullopt;
}

}  // namespace plotmeter
