// Small text helpers shared by several subsystems: quoting, replacement,
// backslash escaping, digit grouping and ASCII-only case folding. All
// reentrant.
#pragma once

#include <string>
#include <string_view>

namespace fqx {

// The text unchanged when it is longer than one character and both starts
// and ends with a double quote, else the text wrapped in double quotes.
// Quotes inside are not escaped. Null counts as empty.
std::string QuoteA(const char* text);
std::wstring QuoteW(const wchar_t* text);
std::wstring QuoteW(const std::wstring& text);

// Drops the first and last character when the text is longer than one
// character and both are double quotes; otherwise the text unchanged.
std::wstring UnquoteW(const wchar_t* text);
std::wstring UnquoteW(const std::wstring& text);

// Replaces every `from` in `text` by `to`, scanning left to right; matches
// never overlap and replaced text is not scanned again. An empty `from`
// gives a copy. `out` may be `text` itself.
void ReplaceAll(const std::wstring& text, const std::wstring& from, std::wstring& out,
                const std::wstring& to);

// Every backslash doubled / every pair of backslashes made one.
std::wstring EscapeBackslashes(const std::wstring& text);
std::wstring UnescapeBackslashes(const std::wstring& text);

// Groups a text of digits by three with commas: "1234567" -> "1,234,567".
// Callers pass digits only: a sign would be grouped like a digit.
std::wstring AddThousandsSeparators(const std::wstring& digits);

// Equal when A to Z are taken for a to z; every other character must match
// exactly (file extensions, as Windows compares them).
bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b);
// Whether `text` ends with `tail`, compared as above.
bool EndsWithIgnoringAsciiCase(std::wstring_view text, std::wstring_view tail);

}  // namespace fqx
