// Questions of a load with a large-picture threshold the test chooses instead of the machine's
// memory: every question is logged and answered with `agree`. The load's pixels come from
// `memory` when it is set, from the system's otherwise.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "LoadQuestions.h"

namespace plotmeter::testing {

class FakeQuestions final : public ILoadQuestions {
 public:
  explicit FakeQuestions(std::uint64_t largeBytes = std::numeric_limits<std::uint64_t>::max(),
                         bool agree = false)
      : largeBytes(largeBytes), agree(agree) {}

  IPixelMemory& Memory() const override { return memory ? *memory : SystemPixelMemory(); }
  std::uint64_t LargePictureBytes() const override { return largeBytes; }
  int PictureCopies() const override { return copies; }
  bool AgreeToLargePicture(const PictureSize& size) override {
    asked.push_back(size);
    return agree;
  }
  std::optional<PageChoice> ChoosePage(int) override { return PageChoice{}; }

  std::uint64_t largeBytes;
  bool agree;
  std::vector<PictureSize> asked;
  IPixelMemory* memory = nullptr;
  int copies = 1;
};

}  // namespace plotmeter::testing
