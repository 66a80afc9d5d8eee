// Turning a keyword search's settings into a prepared finder, and what a
// search or a narrowing that ran to its end leaves behind: the last search,
// the panels' copy of it, the history.
#pragma once

#include <cstdint>
#include <string>

#include "Catalog/CatalogCategory.h"
#include "Search/DefaultFinder.h"
#include "Search/SearchSettings.h"

class HDXDoc;

// Shown when a search text cannot be prepared.
inline constexpr wchar_t kInvalidSearchTextMessage[] = L"検索文字が不正です";

// One keyword search as the search dialog hands it to the worker.
struct SearchRequest {
  hdx::DefaultFinderPtr m_finder;
  int32_t m_mode = SearchSettings::kModePlain;
  HDXDoc* m_document = nullptr;
  hdx::CatalogCategoryPtr m_category;  // empty: all catalogs
  std::wstring m_tag;                  // the tag filter; empty: none
};

// A new, unprepared finder of the class the mode names; null for a mode
// other than the three.
hdx::DefaultFinderPtr NewFinderForMode(int32_t mode);

// Makes the finder of `settings`' mode with its text and whole switch block
// and prepares it; the request then takes the finder, the mode and the tag.
// False, the request unchanged, when the mode is unknown or the text is
// refused (the caller shows kInvalidSearchTextMessage).
bool CreateFinder(SearchRequest& request, const SearchSettings& settings);

// After a search ran to its end (not after a cancel): the last search takes
// the finder's text, the request's mode, the finder's switches (as
// preparing left them) and the request's tag, its category id unchanged;
// the panels get WM_APP_SEARCH_SETTINGS; the text goes to the front of the
// history. UI thread.
void RecordFinishedSearch(const SearchRequest& request);

// After a narrowing ran to its end: `settings` take the finder's text,
// `mode` and the finder's switches (tag and category unchanged), and the
// text goes to the front of the history. UI thread.
void RecordFinishedNarrowing(SearchSettings& settings, const hdx::DefaultFinder& finder, int32_t mode);
