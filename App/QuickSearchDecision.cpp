/*
 * Chooses the quick-search action from the text and the focus, and builds the search settings from
 * the last ones with only the text replaced.
 */
#include "App/QuickSearchDecision.h"

#include "Main/SearchSettings.h"

namespace hdx {

QuickSearchAction DecideQuickSearch(const std::wstring& text, bool inFileList) {
  // In the file list, even empty text goes to the list's quick find.
  if (inFileList) return QuickSearchAction::FindInList;
  return text.empty() ? QuickSearchAction::RefuseEmpty : QuickSearchAction::Search;
}

SearchSettings QuickSearchSettings(const SearchSettings& last, const std::wstring& text) {
  SearchSettings settings = last;
  settings.m_text = text;
  return settings;
}

}  // namespace hdx
