// The one exchange of an axis value with an edit, which the window layer and the text stand-in
// of the calibration tests both run.
#include "AxisExchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plotmeter {
namespace {

// Stands in for the edit control: it holds the text in memory and records each refusal instead of
// showing it, so a test can compare both once the exchange returns.
struct FakeEdit final : IAxisEdit {
  std::string text;
  std::vector<std::string> notices;  // "text|caption"
  std::string GetText() const override { return text; }
  void SetText(const std::string& t) override { text = t; }
  void Refuse(const std::string& t, const std::string& caption) override {
    notices.push_back(t + "|" + caption);
  }
};

TEST(ExchangeAxisNumber, ReadsAcceptedTextsAndRefusesTheRestWithTheNotice) {
  const struct {
    const char* text;
    bool accepted;
    double value;  // after the exchange, from 7
  } cases[] = {
      {" 12.5\t", true, 12.5}, {"0", true, 0.0},      {"", false, 7.0},
      {"-0", false, 7.0},      {"12abc", false, 7.0},
  };
  for (const auto& c : cases) {
    FakeEdit edit;
    edit.text = c.text;
    // 7 is none of the accepted results (12.5 and 0), so a refused text that still stored a number
    // would show up in the value check.
    double value = 7.0;
    EXPECT_EQ(ExchangeAxisNumber(edit, true, value, "plotmeter"), c.accepted) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    // An accepted text raises no notice and a refused one exactly one, with the caption passed in
    // the call after the bar.
    EXPECT_EQ(edit.notices, c.accepted
                                ? std::vector<std::string>{}
                                : std::vector<std::string>{"Please enter a number.|plotmeter"})
        << c.text;
    EXPECT_EQ(edit.text, c.text) << "reading leaves the text";
  }
}

TEST(ExchangeAxisNumber, WritesFifteenSignificantDigits) {
  FakeEdit edit;
  double value = 1.0 / 3.0;
  EXPECT_TRUE(ExchangeAxisNumber(edit, false, value, "plotmeter"));
  EXPECT_EQ(edit.text, "0.333333333333333");
  EXPECT_TRUE(edit.notices.empty());
}

// The guard has to count, not just hold a flag: with a flag, the end of the inner scope would
// clear it while the outer exchange is still running, and the check between the two closing braces
// would fail.
TEST(ExchangeGuard, CountsNestedExchanges) {
  ExchangeGuard guard;
  EXPECT_FALSE(guard.IsRunning());
  {
    ExchangeGuard::Scope outer(guard);
    {
      ExchangeGuard::Scope inner(guard);
      EXPECT_TRUE(guard.IsRunning());
    }
    EXPECT_TRUE(guard.IsRunning()) << "the outer exchange still runs";
  }
  EXPECT_FALSE(guard.IsRunning());
}

}  // namespace
}  // namespace plotmeter
