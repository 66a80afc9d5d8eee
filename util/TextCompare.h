// The three ways texts are compared: exactly, folding only A to Z, and by
// Unicode simple case. Folded texts are ordered by UTF-16 unit value.
#pragma once

#include <string_view>

// Letters A to Z folded to lower case, every other unit by its value.
int CompareAsciiNoCase(std::wstring_view a, std::wstring_view b);
bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
wchar_t FoldAscii(wchar_t c);

// One unit folded as file systems that ignore case fold it: to its simple
// upper case, then to the lower case of that, so that letters with one
// upper case and several lower ones (final sigma, long s, dotless i) meet
// their others. Under a C.UTF-8 character type of its own whatever the
// process's locale (A to Z alone where the system has no C.UTF-8).
wchar_t FoldNoCase(wchar_t c);
// Equal by FoldNoCase, one unit for one.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
