/*
 * Parses a listing date into a FILETIME by fixed character positions, with no time-zone change.
 */
#include "Catalog/ListingDate.h"

namespace {

// The number of the digits at [pos, pos + count), or -1 when one is not a
// digit.
int Digits(std::wstring_view text, size_t pos, size_t count) {
  int value = 0;
  // The caller keeps pos + count within the text; no field is longer than four digits, so value
  // cannot overflow.
  for (size_t i = pos; i < pos + count; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return -1;
    value = value * 10 + (text[i] - L'0');
  }
  return value;
}

}  // namespace

bool ParseListingDate(platform::FILETIME* out, std::wstring_view text) {
  if (!out || text.size() < 10) return false;
  platform::SYSTEMTIME st{};
  // The characters at positions 4, 7, 10 and 13 are never checked, so any character may stand
  // there.
  int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  int hour = 0, minute = 0;
  // Only 16 or more characters bring a time; a text of 11 to 15 characters reads as midnight.
  if (text.size() > 15) {
    hour = Digits(text, 11, 2);
    minute = Digits(text, 14, 2);
  }
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0) return false;
  st.wYear = static_cast<uint16_t>(year);
  st.wMonth = static_cast<uint16_t>(month);
  st.wDay = static_cast<uint16_t>(day);
  st.wHour = static_cast<uint16_t>(hour);
  st.wMinute = static_cast<uint16_t>(minute);
  platform::FILETIME ft;
  if (!platform::SystemTimeToFileTime(st, &ft)) return false;
  *out = ft;
  return true;
}
