// UTF-16 views of the program's wide text. Inside the program a wchar_t holds
// one code point (32 bits); where stored formats or orders depend on UTF-16
// code units, these helpers give the unit-level answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Number of UTF-16 code units the text takes (code points above U+FFFF count 2).
size_t Utf16Length(std::wstring_view text);

// Compares two texts by UTF-16 unit value, as the Windows program orders them:
// a surrogate pair (0xD800..) sorts below U+E000..U+FFFF. Returns <0, 0, >0.
int CompareUtf16Units(std::wstring_view a, std::wstring_view b);

// The UTF-16 units of one character; returns how many (1 or 2) were written.
int ToUtf16Units(wchar_t c, char16_t out[2]);

std::u16string ToUtf16(std::wstring_view text);
// Surrogate pairs join; an unpaired surrogate is kept as that one unit.
std::wstring FromUtf16(std::u16string_view units);

// UTF-16LE bytes without byte-order mark, the form stored formats and
// digests use.
std::string ToUtf16LeBytes(std::wstring_view text);
// A trailing odd byte is ignored.
std::wstring FromUtf16LeBytes(const void* bytes, size_t size);

}  // namespace platform
