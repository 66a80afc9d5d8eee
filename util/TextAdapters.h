// The application's text conversions over the base library's: results as
// std::wstring / std::string instead of policy arrays, empty where the
// library gives nothing. "ANSI" is CP932. Reentrant.
#pragma once

#include <string>

// Without one pair of enclosing double quotes.
std::wstring UnquoteText(const std::wstring& text);
// Unquoted, then every doubled backslash made single.
std::wstring UnquoteUnescapeText(const std::wstring& text);

// A text of digits grouped by three with commas from the right.
std::wstring FormatThousands(const std::wstring& digits);

// `length` bytes of UTF-8 (negative: up to the NUL); empty for null.
std::wstring Utf8ToText(const char* bytes, int length);

std::wstring AnsiToWide(const char* text);
std::wstring AnsiToWide(const std::string& text);

std::string WideToAnsi(const wchar_t* text);
std::string WideToAnsi(const std::wstring& text);

std::string TextToUtf8(const std::wstring& text);
