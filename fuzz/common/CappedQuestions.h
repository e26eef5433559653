// The questions the picture readers' harnesses answer: a few bytes may rightly describe
// gigabytes of picture, and above 16 Mpixel an input would only measure memory against
// -rss_limit_mb, not find faults. Such pictures are declined, as a user may decline them.
#pragma once

#include <cstdint>
#include <optional>

#include "LoadQuestions.h"

namespace plotmeter::fuzz {

class CappedQuestions final : public ILoadQuestions {
 public:
  std::uint64_t LargePictureBytes() const override { return (std::uint64_t{1} << 24) * 4; }
  bool AgreeToLargePicture(const PictureSize&) override { return false; }
  std::optional<PageChoice> ChoosePage(int) override { return PageChoice{}; }
};

}  // namespace plotmeter::fuzz
