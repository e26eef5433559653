#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#include <locale.h>
#else
#include <locale.h>
#if defined(__APPLE__) || defined(__FreeBSD__)
#include <xlocale.h>
#endif
#endif

namespace plotmeter {
namespace {

// strtod in the C locale, whatever locale the process has set. The locale object is made
// once and kept for the life of the process.
double StrtodC(const char* text, char** end) {
#if defined(_WIN32)
  static const _locale_t c_locale = _create_locale(LC_ALL, "C");
  if (c_locale != nullptr) return _strtod_l(text, end, c_locale);
#else
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c_locale != static_cast<locale_t>(0)) return strtod_l(text, end, c_locale);
#endif
  // Only reached when the system cannot make a C locale object (glibc never fails here).
  return std::strtod(text, end);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// printf writes a NaN with the sign of its sign bit ("-nan"); the sign means nothing to a user.
const char* NonFiniteText(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

// Fixed notation of the largest double needs 309 digits before the point.
constexpr std::size_t kNumberBufferSize = 400;

}  // namespace

bool ReadAxisNumber(std::string_view text, double& value) {
  // The text as a C string of at most kAxisTextLimit characters, ending at its first NUL.
  char buffer[kAxisTextLimit + 1];
  const std::size_t length = std::min(text.size(), kAxisTextLimit);
  std::copy_n(text.data(), length, buffer);
  buffer[length] = '\0';

  const char* start = buffer;
  while (IsBlank(*start)) ++start;
  char* end = nullptr;
  const double number = StrtodC(start, &end);
  if (number == 0.0 && *start != '0') return false;
  for (const char* rest = end; *rest != '\0'; ++rest) {
    if (!IsBlank(*rest)) return false;
  }
  value = number;
  return true;
}

std::string WriteAxisNumber(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  char buffer[kNumberBufferSize];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

bool ReadWholeNumber(std::string_view text, int& value) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t");
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // from_chars takes a minus sign only.
  if (*begin == '+' && ++begin != end && *begin == '-') return false;
  int read = 0;
  const std::from_chars_result r = std::from_chars(begin, end, read);
  if (r.ec != std::errc() || r.ptr != end) return false;
  value = read;
  return true;
}

std::string FormatInt(int value) {
  char buffer[16];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

std::string FormatFixed2(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  char buffer[kNumberBufferSize];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

std::string FormatSignificant4(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  char buffer[32];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
  return std::string(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

std::string FormatRoundTrip(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

}  // namespace plotmeter
