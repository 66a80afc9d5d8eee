// The small text functions every importer shares. Positions index the
// line's characters; -1 means the line is used up. Reentrant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hdx {

// The Windows attribute bits of the letters a (0x20), h (0x2), r (0x1) and
// s (0x4); every other character, upper-case letters included, counts for
// nothing.
uint32_t ParseAttributeLetters(std::wstring_view text);

// The text from `*position` up to the next `key` (not quote-aware); the
// position moves past the key. At or past the end: empty, position -1, so
// a trailing key adds no empty field and an empty line yields none.
std::wstring SplitField(std::ptrdiff_t* position, std::wstring_view line, wchar_t key);

// The text from `*position` up to the next `separator` outside double
// quotes, the quotes kept; the position moves past the separator, or to one
// past the end. At the end: one empty field (so "a,b," yields a, b and an
// empty field, an empty line one empty field); beyond it: empty, -1.
std::wstring SplitQuotedField(std::wstring_view line, wchar_t separator, std::ptrdiff_t* position);
// The same as a view into `line`, for readers that copy only what they keep.
std::wstring_view SplitQuotedFieldView(std::wstring_view line, wchar_t separator, std::ptrdiff_t* position);

// "&lt;", then "&gt;", then "&amp;" replaced, in that order, so "&amp;lt;"
// gives "&lt;".
std::wstring UnescapeHtmlEntities(std::wstring_view text);

// Removes a leading "X:" (and a "/" right after it) from a path.
void StripDrivePrefix(std::wstring& path);

// The text without one pair of enclosing double quotes (only when it is at
// least two characters long and begins and ends with one).
std::wstring_view RemoveEnclosingQuotes(std::wstring_view text);

// A signed 64-bit decimal number: leading blanks and one sign allowed,
// reading stops at the first other character, 0 without digits; the value
// saturates instead of wrapping.
int64_t ParseDecimal64(std::wstring_view text);

}  // namespace hdx
