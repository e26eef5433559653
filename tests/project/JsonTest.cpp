// The strict JSON reader: what it takes, what it refuses and where, its bounds; the writer's
// text read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Json.h"

namespace plotmeter {
namespace {

// One text and the verdict expected for it. Accepted texts carry an empty error part.
struct JsonCase {
  const char* text;
  bool ok;
  const char* error;  // a part of the refusal's text
};

// The refusals come in groups: broken structure, number forms that other languages allow, strings
// with bad escapes or bad UTF-8, and objects or arrays left unfinished. Some cases also pin the
// byte offset: in "[1,]" the closing bracket at byte 3 stands where a value is due.
TEST(JsonTest, ReadsOnlyWhatTheGrammarAllows) {
  const JsonCase cases[] = {
      {R"({"a": [1, -0.5, 2e10, true, false, null, "x"]})", true, ""},
      {" \t\r\n[]\n", true, ""},
      {R"("\u00e9\ud83d\ude00 \"\\\/\b\f\n\r\t")", true, ""},
      {"\"\xc3\xa9\"", true, ""},
      {"", false, "at byte 0: the text ends"},
      {"[1,]", false, "at byte 3: not a JSON value"},
      {"{\"a\":1,}", false, "key is not a string"},
      {"[01]", false, "not a JSON value"},
      {"[1.]", false, "not a JSON value"},
      {"[.5]", false, "not a JSON value"},
      {"[+1]", false, "not a JSON value"},
      {"[1e]", false, "not a JSON value"},
      {"[NaN]", false, "not a JSON value"},
      {"[tru]", false, "not a JSON value"},
      {"// c\n1", false, "not a JSON value"},
      {"1 2", false, "text after the value"},
      {"\"a\tb\"", false, "control character"},
      {"\"\\x\"", false, "escape JSON does not have"},
      {"\"\\ud800\"", false, "lone high surrogate"},
      {"\"\\udc00\"", false, "lone low surrogate"},
      {"\"\\u12g4\"", false, "not hexadecimal"},
      {"\"\xc0\xaf\"", false, "not UTF-8"},          // overlong
      {"\"\xed\xa0\x80\"", false, "not UTF-8"},      // a surrogate in UTF-8
      {"\"\xf4\x90\x80\x80\"", false, "not UTF-8"},  // beyond U+10FFFF
      {"\"abc", false, "not closed"},
      {"{\"a\":1,\"a\":2}", false, "key twice"},
      {"{\"a\" 1}", false, "without a colon"},
      {"[1", false, "array is not closed"},
  };
  for (const JsonCase& c : cases) {
    JsonValue v;
    std::string error;
    EXPECT_EQ(ReadJson(c.text, v, error), c.ok) << c.text;
    // An empty part is found in any string, so for accepted texts this check holds by itself and
    // the one above decides.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
}

TEST(JsonTest, KeepsNumbersAsWrittenAndStringsDecoded) {
  JsonValue v;
  std::string error;
  ASSERT_TRUE(ReadJson(R"([9007199254740993, 0.1, "\u00e9\ud83d\ude00", -0, 1.5])", v, error));
  std::int64_t i = 0;
  double d = 0;
  EXPECT_TRUE(v.Items()[0].ReadInt(i));
  // This is 2^53 + 1, the first whole number a double cannot hold; through a double it would come
  // back as 9007199254740992.
  EXPECT_EQ(i, 9007199254740993);  // beyond 2^53: no trip through a double
  EXPECT_TRUE(v.Items()[1].ReadDouble(d));
  EXPECT_EQ(d, 0.1);
  EXPECT_EQ(v.Items()[2].Text(), "\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_TRUE(v.Items()[3].ReadDouble(d));
  EXPECT_TRUE(std::signbit(d)) << "-0 is the double -0";
  EXPECT_FALSE(v.Items()[4].ReadInt(i)) << "not an integer";
  // The range is checked while reading, not first in ReadDouble, and the offset points at the
  // number's first digit.
  EXPECT_FALSE(ReadJson("[1e400]", v, error));
  EXPECT_NE(error.find("at byte 1: a number beyond the range"), std::string::npos) << error;
}

TEST(JsonTest, StaysWithinItsBounds) {
  JsonLimits limits;
  // The bounds are small enough that each refused text below breaks only the one it is meant for:
  // "[[[[1]]]]" is too deep but has just 9 bytes and 5 values.
  limits.maxDepth = 3;
  limits.maxElements = 5;
  limits.maxBytes = 20;
  JsonValue v;
  std::string error;
  EXPECT_TRUE(ReadJson("[[[1]]]", v, error, limits));
  EXPECT_FALSE(ReadJson("[[[[1]]]]", v, error, limits));
  EXPECT_NE(error.find("deeper"), std::string::npos);
  // Five numbers and the array around them make six values.
  EXPECT_FALSE(ReadJson("[1,2,3,4,5]", v, error, limits));
  EXPECT_NE(error.find("more values"), std::string::npos);
  EXPECT_FALSE(ReadJson("\"" + std::string(30, 'a') + "\"", v, error, limits));
  EXPECT_NE(error.find("larger"), std::string::npos);
  // A deep nesting well past the bound is refused without running out of stack.
  EXPECT_FALSE(ReadJson(std::string(100000, '['), v, error));
}

TEST(JsonTest, WrittenTextReadsBackTheSame) {
  JsonValue o = JsonValue::Object();
  // The string mixes a quote, a backslash, a line break, a control character and a two-byte
  // letter, so the writer has to escape some bytes and pass others through. The 8 is its length in
  // bytes.
  o.Add("s", JsonValue::String(std::string("q\"b\\\n\x01\xc3\xa9", 8)));
  JsonValue a = JsonValue::Array();
  for (double d : {0.1, -0.0, 1e-300, 5e-324, 1.7976931348623157e308, 123456789.125})
    a.Append(JsonValue::Double(d));
  // JSON has no number for infinity, so the writer needs another form, which ReadDouble must turn
  // back into HUGE_VAL. It is the seventh element, read at index 6 below.
  a.Append(JsonValue::Double(HUGE_VAL));
  o.Add("a", std::move(a));
  o.Add("nested", JsonValue::Object());
  for (bool pretty : {false, true}) {
    std::string text;
    if (pretty)
      WriteJsonPretty(o, text);
    else
      text = WriteJson(o);
    JsonValue back;
    std::string error;
    ASSERT_TRUE(ReadJson(text, back, error)) << text << error;
    // Both sides are written compactly, so the layout of the pretty text plays no part in the
    // comparison.
    EXPECT_EQ(WriteJson(back), WriteJson(o));
    EXPECT_EQ(back.Find("s")->Text(), o.Find("s")->Text());
    double d = 0;
    ASSERT_TRUE(back.Find("a")->Items()[3].ReadDouble(d));
    // The smallest double above zero: a reader that flushed tiny values to zero would fail here.
    EXPECT_EQ(d, 5e-324);
    ASSERT_TRUE(back.Find("a")->Items()[6].ReadDouble(d));
    EXPECT_EQ(d, HUGE_VAL);
  }
}

}  // namespace
}  // namespace plotmeter
