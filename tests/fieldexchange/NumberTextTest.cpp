/*
 * Checks the conversions between numbers and their text in both directions: reading axis values
 * and whole numbers, and writing with fixed, significant or round-trip digits. The readers return
 * whether they accept a text and hand the number back through a reference, so the tests preset
 * that variable to tell a stored result from an untouched one. Written texts are compared as exact
 * strings, and the non-finite ones are also read back. The last test repeats a selection under a C
 * locale with a decimal comma, since neither direction may follow the process's locale.
 */
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace plotmeter {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

TEST(ReadAxisNumber, AcceptsWhatStrtodReadsWithOnlyBlanksAround) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"0", 0.0},
      {"0.0", 0.0},
      {"00", 0.0},
      {"0e5", 0.0},
      {"0x0", 0.0},
      {"  12.5 \t", 12.5},
      {"\t-3", -3.0},
      {"+4", 4.0},
      {".5", 0.5},  // zero rule applies to zero values only
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1E-2", 0.01},
      {"0x10", 16.0},
      {"0x1p-2", 0.25},
      {"-1.5e+2", -150.0},
      {"inf", kInf},
      {"-Infinity", -kInf},
      {"1e999", kInf},                    // overflow: strtod's infinity
      {"\n5", 5.0},                       // strtod skips the newline itself; the value is not zero
      {std::string("12\0abc", 6), 12.0},  // the text ends at its NUL
      // Only the first 31 characters count.
      {Blanks(30) + "7", 7.0},
      {Blanks(30) + "7x", 7.0},
      {"12" + Blanks(29) + "abc", 12.0},
      {"1234567890123456789012345678901"
       "2",
       1234567890123456789012345678901.0},
  };
  for (const Case& c : cases) {
    // No case expects -999, so a reader that returned true without storing anything would fail the
    // next check.
    double value = -999.0;
    EXPECT_TRUE(ReadAxisNumber(c.text, value)) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
  // NaN is unequal even to itself, so it cannot go through the table's equality check and is
  // tested with isnan.
  double value = 0.0;
  EXPECT_TRUE(ReadAxisNumber("nan", value));
  EXPECT_TRUE(std::isnan(value));
}

// Zero is the delicate value: "0" and "0x0" are accepted above, but a zero written with a sign, a
// leading point or a leading newline is refused, as is 1e-400, which underflows. The last two
// cases mark the 31-character limit from the other side: after 31 blanks the 5 is character 32 and
// goes unseen, while after 29 blanks the x is character 31 and still spoils the number.
TEST(ReadAxisNumber, RefusesAndLeavesTheValueUntouched) {
  const std::string cases[] = {
      "",
      "   ",
      "\t",
      ".0",
      "-0",
      "+0",
      "-0.0",
      "-0x0",
      "12abc",
      "1,5",
      "0,5",
      "abc",
      "0x",
      "12 3",
      "--1",
      "\n0",
      "1.5\n",
      "1e-400",
      "0.0.0",
      "x12",
      "1e",
      Blanks(31) + "5",
      Blanks(29) + "1x",
  };
  for (const std::string& text : cases) {
    double value = 42.0;
    EXPECT_FALSE(ReadAxisNumber(text, value)) << '"' << text << '"';
    EXPECT_EQ(value, 42.0) << '"' << text << '"';
  }
}

// Stricter than the axis reader: "0x10" and "1.5" are refused here though the other takes such
// forms, and 2147483648, one above INT_MAX, is refused, not wrapped or clamped.
TEST(ReadWholeNumber, TakesASignedWholeNumberWithinIntAndBlanksAround) {
  const struct {
    const char* text;
    bool accepted;
    int value;
  } cases[] = {
      {"2", true, 2},
      {" \t150 ", true, 150},
      {"+7", true, 7},
      {"-3", true, -3},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"", false, 0},
      {"  ", false, 0},
      {"1.5", false, 0},
      {"2x", false, 0},
      {"1 2", false, 0},
      {"+-5", false, 0},
      {"+", false, 0},
      {"2147483648", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    int value = 99;
    EXPECT_EQ(ReadWholeNumber(c.text, value), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(value, c.accepted ? c.value : 99) << '"' << c.text << '"';
  }
}

// With 15 significant digits the exponent form starts at 1e15, while 123456789012345 still prints
// plainly. A small negative keeps its sign when rounded to zero (-0.004 gives "-0.00"), but a NaN
// loses its sign.
TEST(NumberText, WritesAndFormatsAsPrintfInTheCLocale) {
  struct Case {
    double value;
    const char* axis;   // "%.15g"
    const char* fixed;  // "%.2f"
  } cases[] = {
      {100.0, "100", "100.00"},
      {0.0, "0", "0.00"},
      {0.5, "0.5", "0.50"},
      {0.1, "0.1", "0.10"},
      {1.0 / 3.0, "0.333333333333333", "0.33"},
      {200.0 / 3.0, "66.6666666666667", "66.67"},
      {-40.0, "-40", "-40.00"},
      {-0.004, "-0.004", "-0.00"},
      {0.125, "0.125", "0.12"},  // exact tie: round half to even, as printf
      {2.675, "2.675", "2.67"},  // just below the tie in binary
      {123456789012345.0, "123456789012345", "123456789012345.00"},
      {1e15, "1e+15", "1000000000000000.00"},
      {1e20, "1e+20", "100000000000000000000.00"},
      {1e-5, "1e-05", "0.00"},
      {DBL_MAX, "1.79769313486232e+308", nullptr},
      {kInf, "inf", "inf"},
      {-kInf, "-inf", "-inf"},
      {kNaN, "nan", "nan"},
      {-kNaN, "nan", "nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteAxisNumber(c.value), c.axis) << c.axis;
    if (c.fixed != nullptr) {
      EXPECT_EQ(FormatFixed2(c.value), c.fixed) << c.axis;
    }
  }
  // DBL_MAX is about 1.8e308, so it has 309 digits before the point, then the point and two
  // decimals; a short fixed buffer would not hold it.
  EXPECT_EQ(FormatFixed2(DBL_MAX).size(), 309u + 3u);

  EXPECT_EQ(FormatInt(0), "0");
  EXPECT_EQ(FormatInt(-50), "-50");
  EXPECT_EQ(FormatInt(550), "550");
  // INT_MIN has no positive counterpart in int, so formatting by negating first would overflow.
  EXPECT_EQ(FormatInt(INT_MIN), "-2147483648");
  EXPECT_EQ(FormatInt(INT_MAX), "2147483647");
}

TEST(NumberText, WrittenNonFiniteValuesReadBack) {
  for (double v : {kInf, -kInf, kNaN}) {
    double back = 0.0;
    ASSERT_TRUE(ReadAxisNumber(WriteAxisNumber(v), back)) << WriteAxisNumber(v);
    // Compared as texts because a NaN read back would never equal the original as a number.
    EXPECT_EQ(WriteAxisNumber(back), WriteAxisNumber(v));
  }
}

// Restores the C library's locale when the test ends.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null name only queries the locale. The result is copied because later setlocale calls may
    // overwrite the string it points to.
    saved_ = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                             "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8"}) {
      // A locale that can be set need not use a comma, so the decimal point is checked too; the
      // first name that passes both stays in force for the test.
      if (std::setlocale(LC_ALL, name) != nullptr &&
          std::string(std::localeconv()->decimal_point) == ",") {
        return;
      }
    }
    // A name that was set but had no comma is still in force here, so the saved locale is put back
    // before skipping.
    std::setlocale(LC_ALL, saved_.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

// 99.99999999999997 separates the two formats: four digits round it to "100", the round-trip text
// keeps what is needed to get the same double back. For 5e-324, the smallest positive double, a
// single digit is enough for that.
TEST(NumberText, LogarithmicReadOutsAndRoundTripTexts) {
  struct Case {
    double value;
    const char* significant4;  // as printf "%.4g"
    const char* roundTrip;
  } cases[] = {
      {1.234e-5, "1.234e-05", "1.234e-05"},
      {123.4, "123.4", "123.4"},
      {1e-5, "1e-05", "1e-05"},
      {100.0, "100", "100"},
      {99.99999999999997, "100", "99.99999999999997"},
      {123456.0, "1.235e+05", "123456"},
      {1.0 / 3.0, "0.3333", "0.3333333333333333"},
      {-0.0, "-0", "-0"},
      {5e-324, "4.941e-324", "5e-324"},
      {std::numeric_limits<double>::infinity(), "inf", "inf"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan", "nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSignificant4(c.value), c.significant4) << c.roundTrip;
    EXPECT_EQ(FormatRoundTrip(c.value), c.roundTrip);
  }
}

TEST_F(CommaLocale, NumbersKeepTheDecimalPoint) {
  // Without this check the expectations below would also hold under a locale with a decimal point,
  // and would prove nothing.
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.2f", 2.5);
  ASSERT_STREQ(printed, "2,50");  // the locale is in force for the C library

  double value = 0.0;
  EXPECT_TRUE(ReadAxisNumber(" 12.5", value));
  EXPECT_EQ(value, 12.5);
  // A reader that followed the locale would take "12,5" as 12.5; the preset 7 shows that not even
  // the leading 12 is stored.
  value = 7.0;
  EXPECT_FALSE(ReadAxisNumber("12,5", value));
  EXPECT_EQ(value, 7.0);
  EXPECT_EQ(WriteAxisNumber(0.5), "0.5");
  EXPECT_EQ(WriteAxisNumber(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(FormatFixed2(-40.0), "-40.00");
  EXPECT_EQ(FormatFixed2(200.0 / 3.0), "66.67");
  EXPECT_EQ(FormatInt(-1234567), "-1234567");
  EXPECT_EQ(FormatSignificant4(123.4), "123.4");
  EXPECT_EQ(FormatRoundTrip(0.1), "0.1");
}

}  // namespace
}  // namespace plotmeter
