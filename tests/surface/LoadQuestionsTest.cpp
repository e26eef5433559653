// The rule every reader applies before it allocates a picture: sides and memory first, then the
// user's agreement above the large-picture threshold.
#include "LoadQuestions.h"

#include <gtest/gtest.h>

#include <limits>

#include "FakeQuestions.h"
#include "MemoryProbe.h"

namespace plotmeter {
namespace {

// No byte count can exceed this, so as a threshold it never leads to a question.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

TEST(LoadQuestions, TheThresholdIsAQuarterOfThePhysicalMemory) {
  EXPECT_EQ(LargePictureBytesFor(std::uint64_t{16} * kGiB), 4 * kGiB);
  // The division rounds down: 24117251 / 4 gives 6029312, not 6029312.75.
  EXPECT_EQ(LargePictureBytesFor(std::uint64_t{23} * kMiB + 3), (23 * kMiB + 3) / 4);
  EXPECT_EQ(LargePictureBytesFor(std::nullopt), kNoLimit) << "unknown: never asked";
}

TEST(LoadQuestions, APictureAboveTheThresholdNeedsAYes) {
  // 100 x 50 pixels take 20000 bytes.
  const struct Case {
    const char* name;
    // The question comes when the bytes exceed this value: 20000 is over 19999, but equal to 20000
    // is not over.
    std::uint64_t threshold;
    // False in the rows that expect no question, so a question asked there by mistake would also
    // turn into a refusal.
    bool agree;
    bool asked;
    PictureError error;  // None: go on
  } cases[] = {
      {"just under the threshold", 20001, false, false, PictureError::None},
      {"at the threshold", 20000, false, false, PictureError::None},
      {"over it, No", 19999, false, true, PictureError::Cancelled},
      {"over it, Yes", 19999, true, true, PictureError::None},
      {"no threshold (memory unknown)", LargePictureBytesFor(std::nullopt), false, false,
       PictureError::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeQuestions questions(c.threshold, c.agree);
    // An empty optional means go on and allocate; a value is the refusal to hand back, a null
    // picture with its error and reason.
    const std::optional<DecodedPicture> refused = RefuseBeforeAllocating(100, 50, questions);
    EXPECT_EQ(refused.has_value(), c.error != PictureError::None);
    if (refused) {
      EXPECT_EQ(refused->error, c.error);
      EXPECT_TRUE(refused->IsNull());
      EXPECT_FALSE(refused->reason.empty());
    }
    // Stops the test on a wrong count, because the first entry is read next.
    ASSERT_EQ(questions.asked.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(questions.asked[0].width, 100);
      EXPECT_EQ(questions.asked[0].height, 50);
      EXPECT_EQ(questions.asked[0].bytes, 20000u);
    }
  }
}

TEST(LoadQuestions, SidesOrMemoryOutOfReachAreRefusedWithoutAQuestion) {
  // With a threshold of 0 and a ready yes, a question would be asked and agreed to if the size
  // checks let a picture through, so the refusals below can come only from those checks.
  testing::FakeQuestions questions(0, true);
  // An empty side, a side one past the limit, and two sides that are each allowed but together
  // make 2^40 pixels, 4 TiB at 4 bytes each.
  for (const auto& [w, h] : {std::pair<std::int64_t, std::int64_t>{0, 10},
                             {10, PixelSurface::kMaxSide + 1},
                             {PixelSurface::kMaxSide, PixelSurface::kMaxSide}}) {
    const std::optional<DecodedPicture> refused = RefuseBeforeAllocating(w, h, questions);
    ASSERT_TRUE(refused.has_value()) << w << " x " << h;
    EXPECT_EQ(refused->error, PictureError::TooLarge);
  }
  EXPECT_TRUE(questions.asked.empty());
}

}  // namespace
}  // namespace plotmeter
