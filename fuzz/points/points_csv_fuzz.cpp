// The CSV text round trip of the points list. Arbitrary bytes are read as a points file: one
// that reads is written again, and that text must read back to the same rows and write to the
// same text. The same bytes taken as rows (two 64-bit integers and two doubles each) must come
// back from their CSV text as the same integers and the same doubles.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "PointsText.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Same(double a, double b) {
  return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckSame(const std::vector<plotmeter::ExportRow>& a,
               const std::vector<plotmeter::ExportRow>& b) {
  Check(a.size() == b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    Check(a[i].x == b[i].x && a[i].y == b[i].y);
    Check(Same(a[i].xValue, b[i].xValue) && Same(a[i].yValue, b[i].yValue));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plotmeter;
  std::vector<ExportRow> rows;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (ReadPointsCsv(text, rows, error)) {
    Check(error.empty());
    const std::string written = PointsCsvText(rows);
    std::vector<ExportRow> again;
    Check(ReadPointsCsv(written, again, error));
    CheckSame(rows, again);
    Check(PointsCsvText(again) == written);
  } else {
    Check(rows.empty() && !error.empty());
  }

  std::vector<ExportRow> made;
  for (std::size_t at = 0; at + 32 <= size; at += 32) {
    ExportRow r;
    std::memcpy(&r.x, data + at, 8);
    std::memcpy(&r.y, data + at + 8, 8);
    std::memcpy(&r.xValue, data + at + 16, 8);
    std::memcpy(&r.yValue, data + at + 24, 8);
    made.push_back(r);
  }
  std::vector<ExportRow> back;
  Check(ReadPointsCsv(PointsCsvText(made), back, error));
  CheckSame(made, back);
  // The clipboard's text carries the same numbers, tab-separated.
  std::string tabs = PointsClipboardText(made);
  for (char& c : tabs) c = c == '\t' ? ',' : c;
  std::vector<ExportRow> pasted;
  Check(ReadPointsCsv(tabs, pasted, error));
  CheckSame(made, pasted);
  return 0;
}
