// Blank-separated word lists: the tags of catalogs and items, and the
// extension lists of the make-catalog filters. Words are separated by one
// or more spaces. Reentrant; called from worker threads too.
#pragma once

#include <string>

// True when some word of `a` equals some word of `b`, both folded by
// FoldNoCase; false when either has no word.
bool HasCommonTag(const std::wstring& a, const std::wstring& b);

// True when some word of `list` equals `word`, ignoring case; false when
// either is null.
bool IsWordInList(const wchar_t* word, const wchar_t* list);
