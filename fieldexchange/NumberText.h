// The texts of numbers in the main window: the rules by which an axis edit is read and written,
// and the formats of the pixel and chart-value read-outs. Every function here gives the same
// result whatever locale the process has set (the C library's locale included): numbers are
// read and written with a decimal point, never a decimal comma. Standard library only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plotmeter {

// At most this many characters (bytes) of an axis edit's text are read; the rest is ignored.
// For UTF-8 text, counting bytes decides acceptance exactly as counting characters would,
// since any non-ASCII character in the part read makes the text refused either way.
inline constexpr std::size_t kAxisTextLimit = 31;

// Reads the text of an axis edit. The text ends at its first NUL, if any, and at most its
// first kAxisTextLimit characters count. Leading blanks and tabs are skipped; the number is
// converted as strtod does in the C locale (sign, decimal or hexadecimal digits, exponent,
// "inf", "infinity", "nan", an out-of-range magnitude giving infinity or a rounded tiny value).
// The text is refused when the value is zero and the first character after the blanks is not
// '0' (so "", ".0", "-0", "abc" are refused, "0", "0.0", "0x0" accepted), or when anything
// other than blanks and tabs follows the number ("12abc", "1,5"). Returns true and sets
// `value` when the text is accepted; returns false and leaves `value` untouched when refused.
bool ReadAxisNumber(std::string_view text, double& value);

// The text an axis edit shows for `value`: printf "%.15g" in the C locale ("100", "0.5",
// "0.333333333333333", "1e+20"). Non-finite values are written "inf", "-inf" and "nan" (a
// NaN's sign is not shown); ReadAxisNumber accepts each of them back.
std::string WriteAxisNumber(double value);

// Reads the text of an edit that takes a whole number: blanks and tabs around it, an optional
// sign, decimal digits, a value within int. Returns true and sets `value` when the text is
// accepted; returns false and leaves `value` untouched when refused ("", "1.5", "2x").
bool ReadWholeNumber(std::string_view text, int& value);

// A pixel read-out: printf "%d" ("-50").
std::string FormatInt(int value);

// A chart-value read-out: printf "%.2f" in the C locale ("66.67", "-40.00", "-0.00" for a
// small negative value, all digits of a large one). Non-finite values read "inf", "-inf" and
// "nan", as the C library prints them, with a NaN's sign not shown.
std::string FormatFixed2(double value);

// A chart-value read-out of a logarithmic axis: printf "%.4g" in the C locale, four significant
// digits ("1.234e-05", "123.4", "1e+06"), since two decimals would show 1e-5 as "0.00".
// Non-finite values as FormatFixed2 writes them.
std::string FormatSignificant4(double value);

// The shortest text that reads back (strtod, from_chars) to the same double: "50", "0.1",
// "1e-05", "-0", "inf", "-inf" and "nan" (a NaN's sign and payload are not kept).
std::string FormatRoundTrip(double value);

}  // namespace plotmeter
