/*
 * Builds the file list's quick-find finder from the last search's mode and switches, and steps
 * through rows from a saved position to the next match. Start makes the finder and rewinds;
 * FindNext resumes after each match and wraps to row 0 at the end; Matches tests single rows with
 * the same finder.
 */
#include "View/QuickFind.h"

#include "Search/SearchMatcher.h"
#include "Search/SearchRequest.h"

namespace hdx {

DefaultFinderPtr MakeQuickFinder(const std::wstring& text, SearchSettings& lastSearch) {
  DefaultFinderPtr finder;
  if (!text.empty()) {
    finder = NewFinderForMode(lastSearch.m_mode);
    if (finder) {
      finder->m_text = text;
      const SearchOptions& last = lastSearch.m_options;
      // Only these two switches are set before Prepare, so it sees them; the rest are copied only
      // after it succeeds.
      finder->m_options.m_switches[SearchOptions::kIgnoreCase] = last.m_switches[SearchOptions::kIgnoreCase];
      finder->m_options.m_switches[SearchOptions::kIgnoreWidth] = last.m_switches[SearchOptions::kIgnoreWidth];
      if (finder->Prepare()) {
        // Switches 0 and 1 stay as preparing left them.
        for (int i = SearchOptions::kIgnoreWidth + 1; i < SearchOptions::kSwitchCount; ++i) {
          finder->m_options.m_switches[i] = last.m_switches[i];
        }
      } else {
        finder.reset();
      }
    }
  }
  // Recorded even when the text is empty or no finder could be made.
  lastSearch.m_text = text;
  return finder;
}

void QuickFind::Start(const std::wstring& text, SearchSettings& lastSearch) {
  m_text = text;
  m_pos = 0;
  m_finder.reset();
  if (!text.empty()) m_finder = MakeQuickFinder(text, lastSearch);
}

void QuickFind::Reset() {
  m_text.clear();
  m_finder.reset();
}

QuickFind::Result QuickFind::FindNext(const std::vector<CatalogItem*>& rows, long* row) {
  if (m_text.empty() || rows.empty() || !m_finder) return Result::kNothing;
  // If the rows shrank below m_pos, the loop does not run and the call reports kNotFound,
  // rewinding to 0.
  for (size_t r = m_pos; r < rows.size(); ++r) {
    if (SearchMatcher::MatchItem(m_finder.get(), rows[r])) {
      // Resuming at r + 1 steps through the matches: a match at row 4 makes the next call start at
      // row 5.
      m_pos = r + 1;
      if (row) *row = static_cast<long>(r);
      return Result::kFound;
    }
  }
  m_pos = 0;
  return Result::kNotFound;
}

bool QuickFind::Matches(const CatalogItem* item) const {
  return m_finder && SearchMatcher::MatchItem(m_finder.get(), item);
}

}  // namespace hdx
