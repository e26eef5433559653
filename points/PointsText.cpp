/*
 * Picks rows of a point list, writes them as tab-separated or comma-separated text, and parses the
 * comma-separated form back into rows. An export takes two parallel steps, one for the rows and
 * one for their set names; both must get the same list and indices, so that entry i of one belongs
 * to entry i of the other. Both results then go to one shared writer. Reading first splits the
 * whole text into records of strings and only then checks the header and converts the numbers. No
 * state outlives a call.
 */
#include "PointsText.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "NumberText.h"

namespace plotmeter {

namespace {

// to_chars writes no terminating zero, so the string is cut at r.ptr. The longest value,
// -9223372036854775808, takes 20 characters, so 24 are enough and the error code needs no check.
std::string IntText(std::int64_t v) {
  char buffer[24];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

// A field as RFC 4180 writes it: in quotes, each quote doubled, when it holds the separator, a
// quote or a line end.
void AppendField(std::string& text, const std::string& field, char separator) {
  // The separator takes part in the test, so the name a,b is quoted in CSV but stays bare in
  // tab-separated text.
  if (field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
    text += field;
    return;
  }
  text += '"';
  for (char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

std::string Lines(const std::vector<ExportRow>& rows, const std::vector<std::string>& sets,
                  char separator, const char* lineEnd) {
  // One flag governs the header and the rows alike, so a text has five fields on each line or four
  // on each, never a mixture.
  const bool bSets = !sets.empty();
  std::string text;
  // A guess of 32 bytes a line, header included, to save reallocations; longer text still grows
  // the string.
  text.reserve(32 * (rows.size() + 1));
  // The closing '\0' makes the array a C string; the += below relies on it to find the end.
  const char header[] = {'x', separator, 'y', separator, 'X', separator, 'Y', '\0'};
  if (bSets) {
    text += "set";
    text += separator;
  }
  text += header;
  text += lineEnd;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ExportRow& r = rows[i];
    if (bSets) {
      // With fewer names than rows, the missing ones become empty fields, which keeps the columns
      // in place.
      AppendField(text, i < sets.size() ? sets[i] : std::string(), separator);
      text += separator;
    }
    text += IntText(r.x);
    text += separator;
    text += IntText(r.y);
    text += separator;
    text += FormatRoundTrip(r.xValue);
    text += separator;
    text += FormatRoundTrip(r.yValue);
    text += lineEnd;
  }
  return text;
}

// Splits CSV text into records of fields. False, with `error`, on a quote in the middle of an
// unquoted field, text after a closing quote, or a quoted field that never ends.
bool SplitCsv(std::string_view text, std::vector<std::vector<std::string>>& records,
              std::string& error) {
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  const std::size_t n = text.size();
  // Each pass reads one field and the mark that ends it. A blank line thus gives a record of one
  // empty field, which ReadPointsCsv refuses for its field count.
  while (i < n) {
    // One field.
    field.clear();
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        // Inside quotes, commas and line ends are ordinary characters and are kept as they stand.
        field += text[i++];
      }
      if (!closed) {
        error = "A quoted field has no closing quote.";
        return false;
      }
      if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
        error = "Text follows a closing quote.";
        return false;
      }
    } else {
      while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
        if (text[i] == '"') {
          error = "A quote stands inside an unquoted field.";
          return false;
        }
        field += text[i++];
      }
    }
    record.push_back(field);
    if (i < n && text[i] == ',') {
      ++i;
      if (i == n) record.emplace_back();  // a last field left empty
      continue;
    }
    // The end of a record: CRLF, LF, or the end of the text.
    if (i < n && text[i] == '\r') {
      if (i + 1 >= n || text[i + 1] != '\n') {
        error = "A line ends with CR alone.";
        return false;
      }
      ++i;
    }
    if (i < n) ++i;  // the LF
    records.push_back(std::move(record));
    // A moved-from vector has unspecified contents, so it is emptied before the next record uses
    // it.
    record.clear();
  }
  return true;
}

// from_chars skips no leading blanks and takes no plus sign, and the r.ptr test refuses leftovers:
// "12" is read, while "12.5" stops at the point and fails.
bool ReadInt(const std::string& s, std::int64_t& v) {
  const char* end = s.data() + s.size();
  const std::from_chars_result r = std::from_chars(s.data(), end, v);
  return !s.empty() && r.ec == std::errc() && r.ptr == end;
}

bool ReadDouble(const std::string& s, double& v) {
  const char* end = s.data() + s.size();
  const std::from_chars_result r = std::from_chars(s.data(), end, v);
  // from_chars refuses an out-of-range magnitude; none is ever written.
  return !s.empty() && r.ec == std::errc() && r.ptr == end;
}

}  // namespace

std::vector<ExportRow> ExportRows(const CPointList& list, const std::vector<std::size_t>& indices) {
  std::vector<ExportRow> rows;
  auto add = [&rows](const PointRow& r) {
    rows.push_back({r.PixelX(), r.PixelY(), r.xValue, r.yValue});
  };
  if (indices.empty()) {
    rows.reserve(list.Size());
    for (const PointRow& r : list.Rows()) add(r);
  } else {
    rows.reserve(indices.size());
    // An index past the end is skipped, so the result can be shorter than `indices`; a repeated
    // index gives a repeated row.
    for (std::size_t i : indices)
      if (i < list.Size()) add(list.Row(i));
  }
  return rows;
}

std::vector<std::string> ExportSetNames(const CPointList& list,
                                        const std::vector<std::size_t>& indices) {
  std::vector<std::string> names;
  if (list.SetCount() < 2) return names;
  auto add = [&names, &list](const PointRow& r) {
    // The set number is held to the last set: with 3 sets, a row numbered 5 takes the name at
    // index 2.
    names.push_back(list.Sets()[std::min(r.set, list.SetCount() - 1)].name);
  };
  if (indices.empty()) {
    for (const PointRow& r : list.Rows()) add(r);
  } else {
    // The same range test as in ExportRows, without which names and rows would fall out of step.
    for (std::size_t i : indices)
      if (i < list.Size()) add(list.Row(i));
  }
  return names;
}

std::string PointsClipboardText(const std::vector<ExportRow>& rows,
                                const std::vector<std::string>& sets) {
  return Lines(rows, sets, '\t', "\n");
}

std::string PointsCsvText(const std::vector<ExportRow>& rows,
                          const std::vector<std::string>& sets) {
  return Lines(rows, sets, ',', "\r\n");
}

bool ReadPointsCsv(std::string_view text, std::vector<ExportRow>& rows, std::string& error) {
  std::vector<std::string> sets;
  return ReadPointsCsv(text, rows, sets, error);
}

bool ReadPointsCsv(std::string_view text, std::vector<ExportRow>& rows,
                   std::vector<std::string>& sets, std::string& error) {
  // Emptied before anything can fail, so no rows of an earlier call survive an error.
  rows.clear();
  sets.clear();
  std::vector<std::vector<std::string>> records;
  if (!SplitCsv(text, records, error)) return false;
  const std::vector<std::string> plain{"x", "y", "X", "Y"}, withSets{"set", "x", "y", "X", "Y"};
  // The comparison is exact, case included, because x heads the pixel column and X the value
  // column.
  if (records.empty() || (records[0] != plain && records[0] != withSets)) {
    error = "The first line is not the header x, y, X, Y.";
    return false;
  }
  // Both an offset and a flag: with the set header the numbers start at field 1 of 5, otherwise at
  // field 0 of 4.
  const std::size_t first = records[0] == withSets ? 1 : 0;
  for (std::size_t k = 1; k < records.size(); ++k) {
    const std::vector<std::string>& f = records[k];
    ExportRow row;
    if (f.size() != 4 + first || !ReadInt(f[first], row.x) || !ReadInt(f[first + 1], row.y) ||
        !ReadDouble(f[first + 2], row.xValue) || !ReadDouble(f[first + 3], row.yValue)) {
      // The header counts as record 1, so a fault in the first data row (k = 1) is reported as
      // Record 2.
      error = "Record " + std::to_string(k + 1) + " is not " + (first ? "a set, " : "") +
              "two whole numbers and two numbers.";
      rows.clear();
      sets.clear();
      return false;
    }
    if (first) sets.push_back(f[0]);
    rows.push_back(row);
  }
  return true;
}

}  // namespace plotmeter
