// The rule every reader applies before it allocates a picture: sides and memory first, then the
// user's agreement above the large-picture threshold.
#include "LoadQuestions.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "FakeMemory.h"
#include "FakeQuestions.h"
#include "MemoryProbe.h"

namespace plotmeter {
namespace {

// No 64-bit byte count is above this, so as a threshold it never leads to a question.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

TEST(LoadQuestions, TheThresholdIsAQuarterOfThePhysicalMemory) {
  EXPECT_EQ(LargePictureBytesFor(std::uint64_t{16} * kGiB), 4 * kGiB);
  // A size that 4 does not divide: 24117251 / 4 gives 6029312, the remainder dropped.
  EXPECT_EQ(LargePictureBytesFor(std::uint64_t{23} * kMiB + 3), (23 * kMiB + 3) / 4);
  EXPECT_EQ(LargePictureBytesFor(std::nullopt), kNoLimit) << "unknown: never asked";
}

TEST(LoadQuestions, APictureAboveTheThresholdNeedsAYes) {
  // 100 x 50 pixels take 20000 bytes.
  const struct Case {
    const char* name;
    std::uint64_t threshold;
    bool agree;
    // Kept apart from error because "over it, Yes" also ends in None, yet must have asked. The
    // cases that expect no question answer No, so a needless one would also show as Cancelled.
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
    // An empty optional means the load may go on; a value is the finished refusal to hand back,
    // with a kind and a reason but no pixels.
    const std::optional<DecodedPicture> refused = RefuseBeforeAllocating(100, 50, questions);
    EXPECT_EQ(refused.has_value(), c.error != PictureError::None);
    if (refused) {
      EXPECT_EQ(refused->error, c.error);
      EXPECT_TRUE(refused->IsNull());
      EXPECT_FALSE(refused->reason.empty());
    }
    // Exactly one question or none; the assert also guards the access to asked[0] below.
    ASSERT_EQ(questions.asked.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(questions.asked[0].width, 100);
      EXPECT_EQ(questions.asked[0].height, 50);
      EXPECT_EQ(questions.asked[0].bytes, 20000u);
    }
  }
}

TEST(LoadQuestions, SidesOrMemoryOutOfReachAreRefusedWithoutAQuestion) {
  // With a threshold of 0 and a Yes, a picture that reached the question would be logged and let
  // through, so a refusal with an empty log shows that the checks come first.
  testing::FakeQuestions questions(0, true);
  // An empty side, a side one over the limit, and two sides that are each allowed but whose
  // product is too large for the memory.
  for (const auto& [w, h] : {std::pair<std::int64_t, std::int64_t>{0, 10},
                             {10, PixelSurface::kMaxSide + 1},
                             {PixelSurface::kMaxSide, PixelSurface::kMaxSide}}) {
    const std::optional<DecodedPicture> refused = RefuseBeforeAllocating(w, h, questions);
    ASSERT_TRUE(refused.has_value()) << w << " x " << h;
    EXPECT_EQ(refused->error, PictureError::TooLarge);
  }
  EXPECT_TRUE(questions.asked.empty());
}

// The figure asked about and checked is the pixels of every copy kept and the working memory
// beside them; a load whose whole figure the memory cannot hold is refused before the question,
// even when its pixels alone would fit.
TEST(LoadQuestions, TheFigureIsThePicturesCopiesAndTheWorkingMemory) {
  class Copies final : public ILoadQuestions {
   public:
    explicit Copies(int copies) : copies_(copies) {}
    IPixelMemory& Memory() const override { return memory; }
    int PictureCopies() const override { return copies_; }
    // Every picture is above 0 bytes, so each load that passes the memory check asks, and the log
    // shows the figures it was asked about.
    std::uint64_t LargePictureBytes() const override { return 0; }
    bool AgreeToLargePicture(const PictureSize& size) override {
      asked.push_back(size);
      return true;
    }
    std::optional<PageChoice> ChoosePage(int) override { return PageChoice{}; }
    // mutable because Memory() is const but hands out a reference through which the memory can be
    // changed.
    mutable test::FakePixelMemory memory;
    std::vector<PictureSize> asked;

   private:
    int copies_;
  };
  // 4096 x 4096 pixels take 64 MiB; 256 MiB of 4 GiB are kept back.
  const std::uint64_t pixels = 64 * kMiB;
  // Each available figure is the 256 MiB margin plus what the load may take. Working memory that
  // does not fit: 64 + 3 = 67 MiB are needed and 66 are left, though the pixels alone would fit.
  // The last case needs 128 MiB and is one byte short.
  const struct Case {
    const char* name;
    int copies;
    std::uint64_t working;
    std::uint64_t available;
    bool refused;
  } cases[] = {
      {"the pixels alone", 1, 0, 256 * kMiB + pixels, false},
      {"working memory beside them", 1, 3 * kMiB, 256 * kMiB + pixels + 3 * kMiB, false},
      {"working memory that does not fit", 1, 3 * kMiB, 256 * kMiB + pixels + 2 * kMiB, true},
      {"a second copy kept", 2, 0, 256 * kMiB + 2 * pixels, false},
      {"a second copy that does not fit", 2, 0, 256 * kMiB + 2 * pixels - 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the log starts empty and one entry means one question.
    Copies questions(c.copies);
    questions.memory.SetFigures({4 * kGiB, c.available});
    const std::optional<DecodedPicture> refused =
        RefuseBeforeAllocating(PictureNeed{4096, 4096, c.working}, questions);
    EXPECT_EQ(refused.has_value(), c.refused);
    if (c.refused) {
      EXPECT_EQ(refused->error, PictureError::TooLarge);
      // The threshold of 0 would have led to a question, so an empty log means the memory check
      // refused first.
      EXPECT_TRUE(questions.asked.empty());
      continue;
    }
    ASSERT_EQ(questions.asked.size(), 1u);
    // Copies multiply the pixels only; the working memory is added once. Two copies give 128 MiB
    // here, and one copy with 3 MiB beside it gives a total of 67 MiB.
    EXPECT_EQ(questions.asked[0].pictureBytes, c.copies * pixels);
    EXPECT_EQ(questions.asked[0].workingBytes, c.working);
    EXPECT_EQ(questions.asked[0].bytes, c.copies * pixels + c.working);
  }
}

}  // namespace
}  // namespace plotmeter
