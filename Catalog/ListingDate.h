// Dates of listings and queries: "YYYY?MM?DD" with an optional " HH?MM".
#pragma once

#include <string_view>

#include "platform/win_time.h"

// Reads the date (and, past 15 characters, the hour and minute) by
// character position, without time-zone change. False, with `out` left
// alone, when the text is shorter than 10 characters, a field holds a
// non-digit, or the fields form no valid date and time.
bool ParseListingDate(platform::FILETIME* out, std::wstring_view text);
