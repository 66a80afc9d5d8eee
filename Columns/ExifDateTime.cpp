/*
 * Turns an EXIF date string into a FILETIME. The string is split into six numeric fields, which
 * are handed to platform::SystemTimeToFileTime.
 */
#include "Columns/ExifDateTime.h"

#include <cstdint>
#include <limits>

namespace {

constexpr int kFieldCount = 6;
constexpr unsigned kMaxFieldBytes = 15;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Text to integer as the C library reads it: leading white space, a sign,
// the digits up to the first non-digit; saturated instead of overflowing.
int32_t ReadInteger(const char* field, unsigned length) {
  unsigned i = 0;
  while (i < length && IsSpace(field[i])) ++i;
  bool negative = false;
  if (i < length && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int64_t value = 0;
  for (; i < length && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    // Past INT32_MAX the value saturates, to 2147483648 when negative, so the negation below gives
    // INT32_MIN.
    if (value > std::numeric_limits<int32_t>::max()) {
      value =
          negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

void ParseExifDateTime(const char* text, unsigned length, platform::FILETIME* out) {
  uint16_t fields[kFieldCount] = {};
  int done = 0;
  char field[kMaxFieldBytes];
  unsigned used = 0;
  // Running the loop to i == length closes the last field. "2023:04:05 06:07:08" gives 2023, 4, 5,
  // 6, 7, 8, and two blanks in a row make an empty field that reads as 0.
  for (unsigned i = 0; i <= length && done < kFieldCount; ++i) {
    bool end = i == length || text[i] == ' ' || text[i] == ':';
    if (!end) {
      if (used < kMaxFieldBytes) field[used++] = text[i];
      continue;
    }
    // The cast to uint16_t wraps, so a field of "-1" becomes 65535.
    fields[done++] = static_cast<uint16_t>(ReadInteger(field, used));
    used = 0;
  }
  platform::SYSTEMTIME st{};
  st.wYear = fields[0];
  st.wMonth = fields[1];
  st.wDay = fields[2];
  st.wHour = fields[3];
  st.wMinute = fields[4];
  st.wSecond = fields[5];
  if (!platform::SystemTimeToFileTime(st, out)) *out = 0;
}
