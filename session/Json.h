// A small strict JSON reader and writer (RFC 8259) for the project file. The reader takes
// outside input: it refuses anything the grammar does not allow (no comments, no trailing
// commas, no leading zeros, no control characters in strings, no lone surrogates, no duplicate
// keys), and it is bounded in input size, nesting depth and element count, so that a damaged or
// hostile file costs at most those. A number is read both as a double (correctly rounded, as
// strtod reads it; one beyond the range of a double is refused) and, written without fraction or
// exponent, as a 64-bit integer, so that an integer beyond 2^53 reads exactly. Standard library
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plotmeter {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  JsonValue() = default;
  static JsonValue Bool(bool b);
  // The shortest text that reads back to `v`; a value that is not finite has no JSON number and
  // is written as the string "inf", "-inf" or "nan" (ReadDouble takes those back).
  static JsonValue Double(double v);
  static JsonValue Int(std::int64_t v);
  static JsonValue String(std::string s);
  static JsonValue Array();
  static JsonValue Object();

  Kind GetKind() const { return m_kind; }
  bool IsNull() const { return m_kind == Kind::Null; }
  bool IsBool() const { return m_kind == Kind::Bool; }
  bool IsNumber() const { return m_kind == Kind::Number; }
  bool IsString() const { return m_kind == Kind::String; }
  bool IsArray() const { return m_kind == Kind::Array; }
  bool IsObject() const { return m_kind == Kind::Object; }

  bool AsBool() const { return m_bool; }
  // A string's value.
  const std::string& Text() const { return m_text; }
  // A number written without fraction or exponent that a 64-bit integer holds.
  bool ReadInt(std::int64_t& v) const;
  // A number (read as strtod reads it, correctly rounded; none out of range), or one of the
  // strings "inf", "-inf" and "nan".
  bool ReadDouble(double& v) const;

  // Arrays.
  const std::vector<JsonValue>& Items() const { return m_items; }
  void Append(JsonValue v) { m_items.push_back(std::move(v)); }
  void Reserve(std::size_t n) { m_items.reserve(n); }
  // Moves the items of `items` into the array, which holds just them; `items` is left empty.
  void TakeItems(std::vector<JsonValue>& items) {
    m_items.clear();
    m_items.reserve(items.size());
    for (JsonValue& v : items) m_items.push_back(std::move(v));
    items.clear();
  }

  // Objects: members in the order they were set or read.
  const std::vector<std::pair<std::string, JsonValue>>& Members() const { return m_members; }
  // The member named `key`, or null when there is none.
  const JsonValue* Find(std::string_view key) const;
  void Set(std::string key, JsonValue v);
  // Appends a member whose key the object does not have yet (unchecked).
  void Add(std::string key, JsonValue v) { m_members.emplace_back(std::move(key), std::move(v)); }
  void ReserveMembers(std::size_t n) { m_members.reserve(n); }
  // Makes `members`, whose keys differ, the object's members.
  void TakeMembers(std::vector<std::pair<std::string, JsonValue>>&& members) {
    m_members = std::move(members);
  }

 private:
  Kind m_kind = Kind::Null;
  bool m_bool = false;
  bool m_bInteger = false;  // a number that m_int holds exactly
  std::int64_t m_int = 0;
  double m_double = 0.0;  // a number's value
  std::string m_text;
  std::vector<JsonValue> m_items;
  std::vector<std::pair<std::string, JsonValue>> m_members;
};

// What the reader takes at most.
struct JsonLimits {
  std::size_t maxBytes = std::size_t{1} << 30;  // the whole text
  int maxDepth = 16;                            // arrays and objects within each other
  std::size_t maxElements = 8'000'000;          // values of every kind, all told
};

// Whether `s` is well-formed UTF-8, as a JSON string must be.
bool IsUtf8(std::string_view s);

// Whether `s` is a number as JSON writes one.
bool IsNumberText(std::string_view s);

// Reads `text` as one JSON value (with white space around it only). False with the place and
// reason in `error` ("at byte 17: ...") when it is not JSON or goes beyond `limits`; `out` is then
// unspecified.
bool ReadJson(std::string_view text, JsonValue& out, std::string& error,
              const JsonLimits& limits = {});

// The value as compact JSON text, members in their order; strings escaped as JSON requires
// (control characters as \u00XX), other bytes as they are.
std::string WriteJson(const JsonValue& v);
// Appends `v`'s text to `out`; an object's members and an array's items one to a line below
// `indent` levels (two spaces each), an array of numbers only on one line.
void WriteJsonPretty(const JsonValue& v, std::string& out, int indent = 0);

}  // namespace plotmeter
