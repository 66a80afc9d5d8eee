// The two foldings that make a search text and its operands comparable,
// the library's character normalisation with the flag sets 0x71 (case: A to
// Z and their full-width forms to lower case) and 0x217 (width: ASCII
// letters, digits, the blank and the ASCII symbols to full width), case
// first. Fast paths over tables, equal to fqx::NormalizeString with those
// flags on every character. Reentrant.
#pragma once

#include <string>
#include <string_view>

namespace hdx {

enum SearchFold : unsigned {
  kFoldNone = 0,
  kFoldCase = 1,
  kFoldWidth = 2,
};

// The character as the foldings in `folds` turn it.
wchar_t FoldSearchChar(wchar_t c, unsigned folds);

// `text` folded into `out`, whose room is reused: nothing is allocated once
// it has held a text as long.
void FoldSearchText(std::wstring_view text, unsigned folds, std::wstring& out);

// The same, but "?" and "*" keep their form under the width folding, so a
// wildcard mask keeps its meaning.
void FoldWildcardMask(std::wstring_view mask, unsigned folds, std::wstring& out);

// The foldings a finder's switches ask for.
inline unsigned SearchFolds(bool ignoreCase, bool ignoreWidth) {
  return (ignoreCase ? kFoldCase : 0u) | (ignoreWidth ? kFoldWidth : 0u);
}

}  // namespace hdx
