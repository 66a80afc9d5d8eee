// Pattern lists kept as one text, as the settings file ("INPUT_FILTER",
// "EXCLUDE_FILTER") and the catalog file's preset chunk store them: each
// pattern in double quotes and followed by a comma, "*.jpg","*.png",
//
// A double quote inside a pattern is written twice, so any pattern comes
// back unchanged; commas need nothing, the quotes already hold them. Lists
// without quotes in their patterns are stored exactly as they always were.
#pragma once

#include <string>
#include <vector>

// Empty patterns are left out; an empty list gives the empty text.
std::wstring JoinQuotedList(const std::vector<std::wstring>& list);

// Appends the patterns of `text` to `list`, which is not cleared. Outside
// quotes only commas count: each ends a pattern (empty ones are dropped).
// A pattern that no comma closes is dropped at the end of the text.
void SplitQuotedList(const std::wstring& text, std::vector<std::wstring>& list);
