// What the search bar's quick search does with its text: find in the file
// list, refuse, or run a keyword search over all catalogs.
#pragma once

#include <string>

struct SearchSettings;

namespace hdx {

inline constexpr wchar_t kEmptySearchTextMessage[] = L"検索文字を入力してください";
inline constexpr wchar_t kSearchErrorCaption[] = L"ERROR";

enum class QuickSearchAction {
  FindInList,   // the file list's quick find; the text goes to the history
  RefuseEmpty,  // kEmptySearchTextMessage, nothing else
  Search,       // a keyword search with the last settings and this text
};

QuickSearchAction DecideQuickSearch(const std::wstring& text, bool inFileList);

// The settings a quick search runs with: the last search's, with `text`.
SearchSettings QuickSearchSettings(const SearchSettings& last, const std::wstring& text);

}  // namespace hdx
