// The texts a list of points is exported in: tab-separated text for the clipboard and CSV for a
// file, and the CSV reader that takes such a file back. Numbers are written with a decimal point
// whatever the locale, the chart values to full precision (FormatRoundTrip: the shortest text
// that reads back to the same double). Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PointList.h"

namespace plotmeter {

// One exported row: its picture pixel and its chart values.
struct ExportRow {
  std::int64_t x = 0, y = 0;
  double xValue = 0.0, yValue = 0.0;
};

// The rows at `indices` of `list`, in that order; every row when `indices` is empty.
std::vector<ExportRow> ExportRows(const CPointList& list, const std::vector<std::size_t>& indices);

// Clipboard text: the header line "x\ty\tX\tY", then a line per row, each ended by "\n".
std::string PointsClipboardText(const std::vector<ExportRow>& rows);

// CSV after RFC 4180: the header record "x,y,X,Y", then a record per row, each ended by CRLF;
// UTF-8 (plain ASCII, in fact) without a byte order mark. No field needs quotes.
std::string PointsCsvText(const std::vector<ExportRow>& rows);

// Reads CSV text as PointsCsvText writes it, and as RFC 4180 allows it to be written: fields
// may be quoted (a doubled quote standing for one), records end by CRLF or LF, the last one may
// lack its line end. The first record must be the header x, y, X, Y; every other one four
// fields, two integers and two numbers ("inf", "-inf", "nan" included). Returns false and says
// which record is wrong and why in `error` when the text is not such a file.
bool ReadPointsCsv(std::string_view text, std::vector<ExportRow>& rows, std::string& error);

}  // namespace plotmeter
