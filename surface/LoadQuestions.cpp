/*
 * Decides whether a picture's load may go on before its pixels are allocated.
 * RefuseBeforeAllocating gets the peak memory from SizeOf, holds it against the memory source of
 * the questions object, and asks for agreement only when the load fits but exceeds the
 * large-picture limit.
 */
#include "LoadQuestions.h"

#include <limits>

#include "MemoryProbe.h"

namespace plotmeter {

std::uint64_t LargePictureBytesFor(std::optional<std::uint64_t> physical) {
  // 16 GiB of physical memory gives a limit of 4 GiB. Without a figure the limit is the largest
  // 64-bit value, which no size exceeds, so the question is never asked.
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

std::optional<PictureSize> SizeOf(const PictureNeed& need, int copies) {
  const std::int64_t w = need.width, h = need.height;
  if (w < 1 || h < 1 || w > PixelSurface::kMaxSide || h > PixelSurface::kMaxSide || copies < 1)
    return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Sides of at most 2^20: one copy is at most 2^42 bytes, and a few copies cannot overflow.
  const std::uint64_t picture = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4 *
                                static_cast<unsigned>(copies);
  // Compared by subtraction, since a sum that wrapped round would look small. For 1000 x 500 with
  // 2 copies and 1,000,000 working bytes: 4,000,000 + 1,000,000 = 5,000,000.
  const std::uint64_t total =
      need.workingBytes > kMax - picture ? kMax : picture + need.workingBytes;
  return PictureSize{w, h, total, picture, need.workingBytes};
}

std::optional<DecodedPicture> RefuseBeforeAllocating(const PictureNeed& need,
                                                     ILoadQuestions& questions) {
  const std::optional<PictureSize> size = SizeOf(need, questions.PictureCopies());
  // The empty size is tested first because the last test dereferences it.
  if (!size || !questions.Memory().CanAllocate(need.width, need.height) ||
      !questions.Memory().Fits(size->bytes))
    return RefuseNoMemoryFor(need.width, need.height);
  if (size->bytes > questions.LargePictureBytes() && !questions.AgreeToLargePicture(*size))
    return RefusePicture(PictureError::Cancelled, "the user declined a " +
                                                      std::to_string(need.width) + " x " +
                                                      std::to_string(need.height) + " picture");
  return std::nullopt;
}

}  // namespace plotmeter
