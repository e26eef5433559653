/*
 * Turns JSON text into a tree of values and back. Reading is a recursive descent: a cursor walks
 * the text, each nested value fills the slot its caller hands down, and the first failure notes
 * its byte and unwinds with false. A number keeps a double and, where one fits, an exact 64-bit
 * integer, and the writer prefers the integer. Doubles that are not finite travel as strings,
 * which the double reader takes back. One recursive routine writes both the compact and the
 * indented form.
 */
#include "Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace plotmeter {

JsonValue JsonValue::Bool(bool b) {
  JsonValue v;
  v.m_kind = Kind::Bool;
  v.m_bool = b;
  return v;
}

// An infinity or NaN comes back as a String value, so IsNumber is false for it although ReadDouble
// still reads it.
JsonValue JsonValue::Double(double d) {
  if (!std::isfinite(d)) return String(std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf"));
  JsonValue v;
  v.m_kind = Kind::Number;
  v.m_double = d;
  return v;
}

// Fills both fields, so ReadDouble works on integers too. Beyond 2^53 the double may be rounded
// (2^53 + 1 becomes 2^53) while m_int stays exact.
JsonValue JsonValue::Int(std::int64_t i) {
  JsonValue v;
  v.m_kind = Kind::Number;
  v.m_bInteger = true;
  v.m_int = i;
  v.m_double = static_cast<double>(i);
  return v;
}

JsonValue JsonValue::String(std::string s) {
  JsonValue v;
  v.m_kind = Kind::String;
  v.m_text = std::move(s);
  return v;
}

JsonValue JsonValue::Array() {
  JsonValue v;
  v.m_kind = Kind::Array;
  return v;
}

JsonValue JsonValue::Object() {
  JsonValue v;
  v.m_kind = Kind::Object;
  return v;
}

// A number read from "5.0" fails here although its value is whole, since only Int sets the flag.
// On failure v is untouched.
bool JsonValue::ReadInt(std::int64_t& v) const {
  if (m_kind != Kind::Number || !m_bInteger) return false;
  v = m_int;
  return true;
}

bool JsonValue::ReadDouble(double& v) const {
  if (m_kind == Kind::String) {
    if (m_text == "inf" || m_text == "-inf" || m_text == "nan") {
      v = m_text == "nan" ? std::nan("") : (m_text == "inf" ? HUGE_VAL : -HUGE_VAL);
      return true;
    }
    return false;
  }
  if (m_kind != Kind::Number) return false;
  v = m_double;
  return true;
}

// A linear scan for the first match. The pointer goes into the member list, so it holds only until
// that list changes.
const JsonValue* JsonValue::Find(std::string_view key) const {
  for (const auto& [k, v] : m_members)
    if (k == key) return &v;
  return nullptr;
}

// A key already present keeps its place in the order and only its value is replaced. Add leaves
// out this scan.
void JsonValue::Set(std::string key, JsonValue v) {
  for (auto& [k, old] : m_members)
    if (k == key) {
      old = std::move(v);
      return;
    }
  m_members.emplace_back(std::move(key), std::move(v));
}

// Walks the grammar once: sign, whole part, fraction, exponent. "-12.5e+3" passes; "01" stops
// after the 0 with i = 1 of 2 and fails at the end; "", ".5", "1." and "+1" fail at a digit test.
bool IsNumberText(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto digit = [&](std::size_t at) { return at < n && s[at] >= '0' && s[at] <= '9'; };
  if (i < n && s[i] == '-') ++i;
  if (!digit(i)) return false;
  if (s[i] == '0')
    ++i;
  else
    while (digit(i)) ++i;
  if (i < n && s[i] == '.') {
    ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  return i == n;
}

namespace {

// Serves one text: the cursor, the element count and the error are never reset. Value and the
// methods it calls start with m_at on their first byte and, on success, leave it just past what
// they took.
class Reader {
 public:
  Reader(std::string_view text, const JsonLimits& limits) : m_s(text), m_limits(limits) {
    // The buffer for depth d sits at index d, so maxDepth + 1 slots are needed. A negative limit
    // counts as 0 here instead of turning into a huge size.
    m_scratch.reserve(static_cast<std::size_t>(std::max(limits.maxDepth, 0)) + 2);
  }

  bool Document(JsonValue& out) {
    if (m_s.size() > m_limits.maxBytes) return Fail("the text is larger than allowed");
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    // Without this test "1 2" would read as 1.
    if (m_at != m_s.size()) return Fail("text after the value");
    return true;
  }

  // The whole text as UTF-8.
  bool Utf8Text() {
    std::string s;
    while (m_at < m_s.size()) {
      if (static_cast<unsigned char>(m_s[m_at]) < 0x80)
        ++m_at;
      else if (!Utf8(s))
        return false;
      // The copy is not wanted, only the check; clearing it keeps it at one sequence.
      s.clear();
    }
    return true;
  }

  std::string Error() const { return "at byte " + std::to_string(m_errorAt) + ": " + m_error; }

 private:
  // Takes the place from m_at, so a caller that wants the error at the start of a token moves m_at
  // back first.
  bool Fail(const char* why) {
    m_error = why;
    m_errorAt = m_at;
    return false;
  }

  void SkipSpace() {
    while (m_at < m_s.size() &&
           (m_s[m_at] == ' ' || m_s[m_at] == '\t' || m_s[m_at] == '\n' || m_s[m_at] == '\r'))
      ++m_at;
  }

  // Matches the word's letters only: "nullx" passes here and is refused by whoever looks at the
  // next byte.
  bool Literal(std::string_view word) {
    if (m_s.substr(m_at, word.size()) != word) return Fail("not a JSON value");
    m_at += word.size();
    return true;
  }

  // Expects white space to be skipped already. Containers count as elements too, so [1,2] costs 3,
  // while keys cost nothing. Only containers add to the depth, which bounds the recursion by
  // maxDepth.
  bool Value(JsonValue& out, int depth) {
    if (++m_elements > m_limits.maxElements) return Fail("more values than allowed");
    if (m_at >= m_s.size()) return Fail("the text ends where a value belongs");
    switch (m_s[m_at]) {
      case '{':
        return ObjectValue(out, depth + 1);
      case '[':
        return ArrayValue(out, depth + 1);
      case '"': {
        std::string s;
        if (!StringText(s)) return false;
        out = JsonValue::String(std::move(s));
        return true;
      }
      case 't':
        out = JsonValue::Bool(true);
        return Literal("true");
      case 'f':
        out = JsonValue::Bool(false);
        return Literal("false");
      case 'n':
        out = JsonValue();
        return Literal("null");
      // Anything that starts no other value lands here too, so a stray letter, or the bracket
      // after a trailing comma, ends as "not a JSON value".
      default:
        return NumberValue(out);
    }
  }

  bool NumberValue(JsonValue& out) {
    const std::size_t from = m_at;
    // Takes the whole run of number characters first, so "1-2" is one bad token and not a 1 with
    // something after it.
    while (m_at < m_s.size() &&
           std::string_view("+-0123456789.eE").find(m_s[m_at]) != std::string_view::npos)
      ++m_at;
    const std::string_view text = m_s.substr(from, m_at - from);
    if (!IsNumberText(text)) {
      m_at = from;
      return Fail("not a JSON value");
    }
    const char* end = text.data() + text.size();
    double d = 0.0;
    const std::from_chars_result r = std::from_chars(text.data(), end, d);
    // The grammar has been checked by now, so what fails here is the range, as with 1e999.
    if (r.ec != std::errc() || r.ptr != end) {
      m_at = from;
      return Fail("a number beyond the range of a double");
    }
    std::int64_t i = 0;
    bool integral = true;
    for (char ch : text) integral = integral && ch != '.' && ch != 'e' && ch != 'E';
    if (integral) {
      // An integer too large for 64 bits, such as 9223372036854775808, fails this conversion and
      // falls through to the double.
      const std::from_chars_result ri = std::from_chars(text.data(), end, i);
      // "-0" is the double -0, which an integer cannot be.
      if (ri.ec == std::errc() && ri.ptr == end && !(i == 0 && std::signbit(d))) {
        out = JsonValue::Int(i);
        return true;
      }
    }
    out = JsonValue::Double(d);
    return true;
  }

  // Each digit shifts the value left by four bits, so 00e9 gives 0xE9. Both cases of the letters
  // are taken.
  bool Hex4(unsigned& v) {
    if (m_s.size() - m_at < 4) return Fail("a \\u escape is cut short");
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = m_s[m_at++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        return Fail("a \\u escape with a character that is not hexadecimal");
    }
    return true;
  }

  // Expects a code point of at most 0x10FFFF that is no surrogate, which StringText sees to. Each
  // byte after the first carries six bits: 0xE9 becomes C3 A9.
  static void AppendUtf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // One UTF-8 sequence starting at m_at, well formed (no overlong form, no surrogate, at most
  // U+10FFFF), copied to `s`.
  bool Utf8(std::string& s) {
    const auto b0 = static_cast<unsigned char>(m_s[m_at]);
    int more = 0;
    // least is the smallest code point that needs this many bytes; a result below it is an
    // overlong form. E0 80 80 gives 0, which is under 0x800.
    unsigned cp = 0, least = 0;
    // C0 and C1 could start only overlong forms of ASCII, and F5 and above only values past
    // 0x10FFFF, so the three ranges leave them out.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      more = 1, cp = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      more = 2, cp = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      more = 3, cp = b0 & 0x07, least = 0x10000;
    } else {
      return Fail("a string that is not UTF-8");
    }
    // The sequence takes more + 1 bytes, hence "<=": a C3 as the last byte leaves 1 against a more
    // of 1 and fails before anything is read past the end.
    if (m_s.size() - m_at <= static_cast<std::size_t>(more))
      return Fail("a string that is not UTF-8");
    for (int k = 1; k <= more; ++k) {
      const auto b = static_cast<unsigned char>(m_s[m_at + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return Fail("a string that is not UTF-8");
      cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return Fail("a string that is not UTF-8");
    s.append(m_s.substr(m_at, static_cast<std::size_t>(more) + 1));
    m_at += static_cast<std::size_t>(more) + 1;
    return true;
  }

  // Appends the decoded text to s, which its callers pass empty.
  bool StringText(std::string& s) {
    ++m_at;  // the opening quote
    while (true) {
      if (m_at >= m_s.size()) return Fail("a string is not closed");
      const char c = m_s[m_at];
      if (c == '"') {
        ++m_at;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character in a string");
      if (static_cast<unsigned char>(c) >= 0x80) {
        if (!Utf8(s)) return false;
        continue;
      }
      if (c != '\\') {
        s += c;
        ++m_at;
        continue;
      }
      // The test at the top of the loop covered the backslash only, so the byte after it needs its
      // own.
      if (++m_at >= m_s.size()) return Fail("a string is not closed");
      const char e = m_s[m_at++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          s += e;
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'n':
          s += '\n';
          break;
        case 'r':
          s += '\r';
          break;
        case 't':
          s += '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!Hex4(cp)) return false;
          // A code point above 0xFFFF is escaped as a high half and then a low one, so a low half
          // met first has no partner.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("a lone low surrogate");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (m_s.substr(m_at, 2) != "\\u") return Fail("a lone high surrogate");
            m_at += 2;
            if (!Hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone high surrogate");
            // Each half brings ten bits. For d83d and de00: 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(s, cp);
          break;
        }
        default:
          // Steps back so that the error names the character after the backslash.
          --m_at;
          return Fail("an escape JSON does not have");
      }
    }
  }

  bool ArrayValue(JsonValue& out, int depth) {
    if (depth > m_limits.maxDepth) return Fail("nested deeper than allowed");
    out = JsonValue::Array();
    ++m_at;
    SkipSpace();
    // The empty array is taken apart from the loop, which demands a value first and so refuses
    // "[1,]".
    if (m_at < m_s.size() && m_s[m_at] == ']') {
      ++m_at;
      return true;
    }
    // The items gather in a buffer kept for this depth, and the array takes them in one
    // allocation of their number.
    // A deeper array's buffer is added after this one's: the list is never reallocated under a
    // reference to one of its buffers (its room is reserved for every depth allowed).
    if (m_scratch.size() <= static_cast<std::size_t>(depth)) m_scratch.resize(depth + 1);
    // Arrays that follow each other at one depth reuse this buffer's room, so thousands of rows do
    // not each grow a vector of their own.
    std::vector<JsonValue>& items = m_scratch[static_cast<std::size_t>(depth)];
    items.clear();
    while (true) {
      // The slot is filled in place. Deeper arrays gather in other buffers, so this one does not
      // grow while the reference to its last item is in use.
      items.emplace_back();
      SkipSpace();
      if (!Value(items.back(), depth)) return false;
      SkipSpace();
      if (m_at >= m_s.size()) return Fail("an array is not closed");
      if (m_s[m_at] == ']') {
        ++m_at;
        out.TakeItems(items);
        return true;
      }
      if (m_s[m_at] != ',') return Fail("an array's items are not separated by a comma");
      ++m_at;
    }
  }

  bool ObjectValue(JsonValue& out, int depth) {
    if (depth > m_limits.maxDepth) return Fail("nested deeper than allowed");
    out = JsonValue::Object();
    ++m_at;
    SkipSpace();
    std::vector<std::pair<std::string, JsonValue>> members;
    if (m_at < m_s.size() && m_s[m_at] == '}') {
      ++m_at;
      return true;
    }
    while (true) {
      SkipSpace();
      if (m_at >= m_s.size() || m_s[m_at] != '"') return Fail("an object's key is not a string");
      std::string key;
      if (!StringText(key)) return false;
      SkipSpace();
      if (m_at >= m_s.size() || m_s[m_at] != ':') return Fail("a key without a colon");
      ++m_at;
      SkipSpace();
      JsonValue v;
      if (!Value(v, depth)) return false;
      members.emplace_back(std::move(key), std::move(v));
      SkipSpace();
      if (m_at >= m_s.size()) return Fail("an object is not closed");
      if (m_s[m_at] == '}') {
        ++m_at;
        break;
      }
      if (m_s[m_at] != ',') return Fail("an object's members are not separated by a comma");
      ++m_at;
    }
    // Sorting pointers brings equal keys next to each other in about n log n steps, while members
    // keeps the order of the text. It has to happen before TakeMembers moves the keys away.
    std::vector<const std::string*> keys;
    keys.reserve(members.size());
    for (const auto& m : members) keys.push_back(&m.first);
    std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a < *b; });
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (*keys[i] == *keys[i - 1]) return Fail("an object has a key twice");
    out.TakeMembers(std::move(members));
    return true;
  }

  // A view, and a reference below it: the text and the limits must both outlive the reader.
  std::string_view m_s;
  const JsonLimits& m_limits;
  std::vector<std::vector<JsonValue>> m_scratch;  // ArrayValue's, by depth
  std::size_t m_at = 0;
  std::size_t m_elements = 0;
  std::string m_error;
  std::size_t m_errorAt = 0;
};

}  // namespace

// The limits are there only because the reader needs some; Utf8Text consults none of them, not
// even maxBytes.
bool IsUtf8(std::string_view s) {
  JsonLimits limits;
  Reader reader(s, limits);
  return reader.Utf8Text();
}

namespace {

// Does not check the encoding: bytes from 0x80 up pass through, so the output is valid JSON only
// when s is UTF-8.
void WriteString(const std::string& s, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : s) {
    // With a signed char a byte such as C3 would be negative and fall into the branch for control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20) {
      out += "\\u00";
      // The two hexadecimal digits of the byte: 0x1f gives 1 and then f.
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

bool IsScalar(const JsonValue& v) { return !v.IsArray() && !v.IsObject(); }

void Write(const JsonValue& v, std::string& out, int indent, bool pretty) {
  std::int64_t i64 = 0;
  double d64 = 0.0;
  if (v.IsNumber()) v.ReadDouble(d64);
  switch (v.GetKind()) {
    case JsonValue::Kind::Null:
      out += "null";
      return;
    case JsonValue::Kind::Bool:
      out += v.AsBool() ? "true" : "false";
      return;
    case JsonValue::Kind::Number: {
      // The shortest text that reads back to the same double (FormatRoundTrip's rule).
      char number[32];
      // An integer goes out from its exact form, so 9007199254740993 keeps its last digit. At most
      // 20 characters for an integer and 24 for a double fit the buffer, so r.ec is not looked at.
      const std::to_chars_result r = v.ReadInt(i64)
                                         ? std::to_chars(number, number + sizeof number, i64)
                                         : std::to_chars(number, number + sizeof number, d64);
      out.append(number, r.ptr);
      return;
    }
    case JsonValue::Kind::String:
      WriteString(v.Text(), out);
      return;
    case JsonValue::Kind::Array: {
      // Flat means all on one line. An empty array is flat as well, since all_of holds for no
      // items, and comes out as [].
      const bool flat = !pretty || std::all_of(v.Items().begin(), v.Items().end(), IsScalar);
      out += '[';
      bool first = true;
      for (const JsonValue& item : v.Items()) {
        if (!first) out += flat && pretty ? ", " : ",";
        first = false;
        if (!flat) out.append("\n").append(2 * static_cast<std::size_t>(indent + 1), ' ');
        Write(item, out, indent + 1, pretty);
      }
      if (!flat && !v.Items().empty())
        out.append("\n").append(2 * static_cast<std::size_t>(indent), ' ');
      out += ']';
      return;
    }
    case JsonValue::Kind::Object: {
      // The same rule as for arrays: an object that holds only scalars stays on one line in the
      // pretty form too.
      const bool flat = !pretty || std::all_of(v.Members().begin(), v.Members().end(),
                                               [](const auto& m) { return IsScalar(m.second); });
      out += '{';
      bool first = true;
      for (const auto& [key, member] : v.Members()) {
        if (!first) out += flat && pretty ? ", " : ",";
        first = false;
        if (!flat) out.append("\n").append(2 * static_cast<std::size_t>(indent + 1), ' ');
        WriteString(key, out);
        out += pretty ? ": " : ":";
        Write(member, out, indent + 1, pretty);
      }
      if (!flat && !v.Members().empty())
        out.append("\n").append(2 * static_cast<std::size_t>(indent), ' ');
      out += '}';
      return;
    }
  }
}

}  // namespace

bool ReadJson(std::string_view text, JsonValue& out, std::string& error, const JsonLimits& limits) {
  Reader reader(text, limits);
  if (reader.Document(out)) {
    error.clear();
    return true;
  }
  error = reader.Error();
  return false;
}

std::string WriteJson(const JsonValue& v) {
  std::string out;
  Write(v, out, 0, false);
  return out;
}

// indent is the level of v's own closing bracket. The first line gets no indent and the last no
// line end; ProjectText counts on that exact ending.
void WriteJsonPretty(const JsonValue& v, std::string& out, int indent) {
  Write(v, out, indent, true);
}

}  // namespace plotmeter
