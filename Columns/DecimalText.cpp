/*
 * Formats doubles with std::to_chars, which writes without consulting the locale, and truncates
 * doubles to 32 bits with a range check before the cast.
 */
#include "Columns/DecimalText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

std::wstring FormatFixed(double value, int decimals) {
  // Wide enough for the largest double written out in full.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return std::wstring();
  return std::wstring(buffer, end);
}

int32_t TruncateToInt32(double value) {
  double t = std::trunc(value);
  // The test is written negated so that NaN, which fails both comparisons, also gives INT32_MIN;
  // 3e9 does too.
  if (!(t >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
        t <= static_cast<double>(std::numeric_limits<int32_t>::max())))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}
