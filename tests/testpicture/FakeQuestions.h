// Questions of a load with a large-picture threshold the test chooses instead of the machine's
// memory: every question is logged and answered with `agree`, and every figure of the rows
// decoded is logged (from any thread). The load's pixels come from `memory` when it is set, from
// the system's otherwise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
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
  void RowsDecoded(std::int64_t rows, std::int64_t of) override {
    const std::lock_guard<std::mutex> lock(rowsMutex);
    rowsTold.emplace_back(rows, of);
  }

  std::uint64_t largeBytes;
  bool agree;
  std::vector<PictureSize> asked;
  IPixelMemory* memory = nullptr;
  int copies = 1;
  std::mutex rowsMutex;
  std::vector<std::pair<std::int64_t, std::int64_t>> rowsTold;  // (rows, of)
};

// "" when the rows told to `questions` rise to `rows` of `rows`: each figure of 1 to `rows` and
// of `rows`, the last (or, told from several threads at once, the largest) `rows`, and none told
// twice; otherwise what is wrong. `inOrder`: told from one thread, each at least the one before.
inline std::string RowsToldRiseTo(const FakeQuestions& questions, std::int64_t rows,
                                  bool inOrder = true) {
  const auto& told = questions.rowsTold;
  if (told.empty()) return "no rows told";
  std::vector<std::int64_t> seen;
  for (const auto& [done, of] : told) {
    if (of != rows || done < 1 || done > rows)
      return std::to_string(done) + " of " + std::to_string(of) + " told";
    if (inOrder && !seen.empty() && done < seen.back())
      return std::to_string(done) + " told after " + std::to_string(seen.back());
    seen.push_back(done);
  }
  std::sort(seen.begin(), seen.end());
  if (!inOrder && std::adjacent_find(seen.begin(), seen.end()) != seen.end())
    return "a figure told twice";
  if (seen.back() != rows) return "ends at " + std::to_string(seen.back());
  return "";
}

}  // namespace plotmeter::testing
