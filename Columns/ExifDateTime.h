// The EXIF date form "YYYY:MM:DD HH:MM:SS" as a time, for the DateTime
// sort order and the query evaluator's date comparisons.
#pragma once

#include "platform/win_time.h"

// Reads `length` bytes of `text`: blanks and colons end fields, the first six
// fields are year, month, day, hour, minute and second, each read as a
// decimal number (0 without digits), and the rest is ignored. The local time
// written is kept without conversion. Bytes of a field beyond its fifteenth
// are dropped, and fields that make no valid time give the zero time, so
// one text always gives the same time.
void ParseExifDateTime(const char* text, unsigned length, platform::FILETIME* out);
