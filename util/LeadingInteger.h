// Numbers in the program's text files are read the way they always were:
// the leading decimal integer of the text.
#pragma once

#include <cstdint>
#include <string_view>

// Blanks skipped, one optional sign, then decimal digits up to the first
// other character; no digits give 0. Beyond 32 bits the value is clamped.
int32_t LeadingInteger(std::wstring_view text);
// The same in 64 bits, clamped beyond them (sizes of files in listings).
int64_t LeadingInteger64(std::wstring_view text);
