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
// The names of those rows' data sets, in the same order: none while `list` has one set, whose
// texts carry no set column.
std::vector<std::string> ExportSetNames(const CPointList& list,
                                        const std::vector<std::size_t>& indices);

// Clipboard text: the header line "x\ty\tX\tY", then a line per row, each ended by "\n". With
// `sets` (a name per row, from ExportSetNames) a set column comes first, "set\tx\ty\tX\tY", the
// name in quotes (a quote doubled) when it holds a tab, a quote or a line end.
std::string PointsClipboardText(const std::vector<ExportRow>& rows,
                                const std::vector<std::string>& sets = {});

// CSV after RFC 4180: the header record "x,y,X,Y", then a record per row, each ended by CRLF;
// UTF-8 without a byte order mark. With `sets` a set column comes first, "set,x,y,X,Y", the name
// in quotes (a quote doubled) when it holds a comma, a quote or a line end; no other field needs
// quotes.
std::string PointsCsvText(const std::vector<ExportRow>& rows,
                          const std::vector<std::string>& sets = {});

// Reads CSV text as PointsCsvText writes it, and as RFC 4180 allows it to be written: fields
// may be quoted (a doubled quote standing for one), records end by CRLF or LF, the last one may
// lack its line end. The first record must be the header x, y, X, Y, or set, x, y, X, Y; every
// other one two integers and two numbers ("inf", "-inf", "nan" included), after the set's name
// with the second header. Returns false and says which record is wrong and why in `error` when
// the text is not such a file.
// With the set column, `sets` takes each row's set name (and stays empty without it).
bool ReadPointsCsv(std::string_view text, std::vector<ExportRow>& rows, std::string& error);
bool ReadPointsCsv(std::string_view text, std::vector<ExportRow>& rows,
                   std::vector<std::string>& sets, std::string& error);

}  // namespace plotmeter
