// The file list's quick find without the window: a finder made from the
// last search's mode and switches, and the walk to the next matching row.
// UI thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Search/DefaultFinder.h"
#include "Main/SearchSettings.h"

namespace hdx {

class CatalogItem;

// Shown when no row matches up to the end.
inline constexpr wchar_t kQuickFindNotFound[] = L"見つかりませんでした";
inline constexpr wchar_t kQuickFindCaption[] = L"INFORMATION";

// A finder of the last search's mode for `text`, prepared with its ignore-case
// and ignore-width switches; then the other switches of the last search are
// copied in, leaving those two as preparing left them (the regular-expression
// finder turns ignore width off and must keep it off). Null for an empty
// text, an unknown mode or a text that does not prepare. The last search's
// text becomes `text` in every case.
DefaultFinderPtr MakeQuickFinder(const std::wstring& text, SearchSettings& lastSearch);

class QuickFind {
 public:
  // Starts a find: the position goes back to the first row.
  void Start(const std::wstring& text, SearchSettings& lastSearch);
  // Forgets the text and the finder; the position stays.
  void Reset();

  // What FindNext found.
  enum class Result {
    kNothing,   // no text, no rows or no finder: nothing happens
    kFound,     // *row is the match; the next search starts after it
    kNotFound,  // none up to the end: the next search starts at row 0
  };
  Result FindNext(const std::vector<CatalogItem*>& rows, long* row);

  // Whether a row is painted as a match: only while a finder is held.
  bool Matches(const CatalogItem* item) const;
  bool HasFinder() const { return m_finder != nullptr; }
  const std::wstring& Text() const { return m_text; }
  size_t Position() const { return m_pos; }

 private:
  std::wstring m_text;
  size_t m_pos = 0;
  DefaultFinderPtr m_finder;
};

}  // namespace hdx
