// Numbers as the column texts show them, always with a point: the C
// locale's printf forms, whatever LC_NUMERIC the toolkit has set.
#pragma once

#include <cstdint>
#include <string>

// printf "%.<decimals>f".
std::wstring FormatFixed(double value, int decimals);

// A double truncated toward zero to 32 bits; NaN and values that do not fit
// give INT32_MIN, as the processor's own truncation does.
int32_t TruncateToInt32(double value);
