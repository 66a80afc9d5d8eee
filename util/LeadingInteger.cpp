/*
 * Reads the leading decimal integer of a wide text in 64 bits, saturating instead of overflowing;
 * the 32-bit form clamps that 64-bit result to its own range.
 */
#include "util/LeadingInteger.h"

#include <algorithm>
#include <limits>

int64_t LeadingInteger64(std::wstring_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  // Accumulated unsigned: one past the int64 range is enough to know a
  // clamp is due.
  constexpr uint64_t kLimit = uint64_t{std::numeric_limits<int64_t>::max()} + 1;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    uint64_t digit = static_cast<uint64_t>(text[i] - L'0');
    // Once value*10+digit would pass kLimit the value sticks at kLimit, because kLimit is always
    // above (kLimit-digit)/10; "99999999999999999999" ends as kLimit.
    value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
  }
  // Only a negative number can reach kLimit in magnitude, so "-9223372036854775808" comes out
  // exact and anything longer clamps to the minimum.
  if (negative) return value >= kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(value);
  return static_cast<int64_t>(std::min(value, kLimit - 1));
}

int32_t LeadingInteger(std::wstring_view text) {
  return static_cast<int32_t>(std::clamp<int64_t>(LeadingInteger64(text), std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
