// The answers the picture readers' harnesses give: a few bytes of a picture file may rightly
// declare gigabytes of pixels, which would only measure memory against -rss_limit_mb, not find
// faults. Such pictures are capped through the program's own rule for large pictures: above
// 64 MiB of pixels (16 Mpixel) the question is asked and declined, so the reader stops before
// it allocates them, as it does after a No from the user.
#pragma once

#include <cstdint>
#include <optional>

#include "LoadQuestions.h"
#include "MemoryProbe.h"

namespace plotmeter::fuzz {

class FuzzQuestions final : public ILoadQuestions {
 public:
  std::uint64_t LargePictureBytes() const override { return 64 * kMiB; }
  bool AgreeToLargePicture(const PictureSize&) override { return false; }
  std::optional<PageChoice> ChoosePage(int) override { return PageChoice{}; }
};

// One object for every input of a harness.
inline FuzzQuestions& Questions() {
  static FuzzQuestions questions;
  return questions;
}

}  // namespace plotmeter::fuzz
