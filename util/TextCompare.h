// The three ways texts are compared: exactly, folding only A to Z, and by
// Unicode simple lower case. Folded texts are ordered by UTF-16 unit value.
#pragma once

#include <string_view>

// Letters A to Z folded to lower case, every other unit by its value.
int CompareAsciiNoCase(std::wstring_view a, std::wstring_view b);
bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
wchar_t FoldAscii(wchar_t c);

// Unicode simple lower case of one unit, under a C.UTF-8 character type
// of its own whatever the process's locale (A to Z alone where the system
// has no C.UTF-8).
wchar_t FoldNoCase(wchar_t c);
// Equal by FoldNoCase, one unit for one.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
