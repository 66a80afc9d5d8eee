// The search-result panel's hits without the window: the current and the
// previous lists of item hits and of catalog hits, the settings that found
// them, what the search messages do to them, the one step back after a
// narrowing, the status texts, and the texts the end of a search measures.
//
// The hits are plain pointers into the open document; the model never frees
// one. The panel calls Clear before the document frees or replaces a
// catalog. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Main/ColumnDefinitionTable.h"
#include "Main/SearchSettings.h"
#include "View/SearchResultSource.h"

namespace hdx {

class Catalog;

enum PanelMode : int { PANEL_MODE_NONE = 0, PANEL_MODE_CATALOGS = 1, PANEL_MODE_ITEMS = 2 };

class SearchResultModel : public SearchResultSource {
 public:
  // WM_APP_SEARCH_BEGIN: the current hits go; the previous ones too unless
  // `narrowing`. Target 0 shows items, 1 catalogs; any other target keeps
  // the mode. Returns whether the target named a mode.
  bool Begin(bool narrowing, int64_t target);
  // WM_APP_SEARCH_HIT: appended in order to the list of the mode; ignored
  // before the first Begin.
  void AddHits(std::span<void* const> hits);
  // Every list emptied; mode and settings stay.
  void Clear();

  // Before a narrowing: the previous lists and settings take the current.
  void KeepForNarrowing();
  bool CanRestore() const { return !m_prevItemHits.empty() || !m_prevCatalogHits.empty(); }
  // The one step back: the mode's list and the settings take the previous
  // ones, and the previous lists are empty afterwards. False (nothing
  // changed) when there is no previous result.
  bool Restore();

  PanelMode Mode() const { return m_mode; }
  // Rows of the mode's list.
  size_t Count() const;
  // Null outside the list of the mode.
  CatalogItem* ItemAt(size_t row) const;
  Catalog* CatalogAt(size_t row) const;
  const std::vector<CatalogItem*>& CurrentItemHits() const override { return m_itemHits; }
  const std::vector<Catalog*>& CatalogHits() const { return m_catalogHits; }
  const std::vector<CatalogItem*>& PreviousItemHits() const { return m_prevItemHits; }
  const std::vector<Catalog*>& PreviousCatalogHits() const { return m_prevCatalogHits; }

  // Sorts the mode's list by column `kind` (SearchResultSort.h). False when
  // the kind gives the mode no order (the list may still be reversed).
  bool Sort(ColumnKind kind, bool ascending);

  SearchSettings& Settings() { return m_settings; }
  const SearchSettings& PreviousSettings() const { return m_prevSettings; }

  // "Hit: %u" and, for items, "Size: %s(%s)" of the files and archives;
  // both empty before the first search. Computed once per change of the
  // lists.
  const std::wstring& HitText();
  const std::wstring& SizeText();
  void InvalidateStatus() { m_statusValid = false; }

 private:
  void ComputeStatusTexts();

  PanelMode m_mode = PANEL_MODE_NONE;
  std::vector<CatalogItem*> m_itemHits;
  std::vector<CatalogItem*> m_prevItemHits;
  std::vector<Catalog*> m_catalogHits;
  std::vector<Catalog*> m_prevCatalogHits;
  SearchSettings m_settings;
  SearchSettings m_prevSettings;
  std::wstring m_hitText;
  std::wstring m_sizeText;
  bool m_statusValid = false;
};

// The end of a search sizes the name, catalog and path columns by their
// longest texts. Measuring a million texts would take seconds, so only the
// `limit` longest (in UTF-16 units) of each are measured: the texts of
// `kind` (COL_NAME, COL_CATALOG or COL_PATH) of the `limit` hits with the
// longest ones, longest first.
std::vector<std::wstring> LongestColumnTexts(const std::vector<CatalogItem*>& hits, ColumnKind kind, size_t limit);
inline constexpr size_t kMeasuredTexts = 1000;

// Of `texts`, those that may turn out the widest when measured, each text
// once, the likeliest first. A text is no wider than the sum of its
// characters' widths, each measured alone (`charWidth`): shaping a text
// draws characters together (kerning, ligatures, marks). So the text with
// the greatest sum is measured (`measure`) and a text whose sum falls short
// of that width, by more than a font's rare kerning apart could add, cannot
// be the widest. Names alike in length and letters leave a few to measure
// of a thousand.
std::vector<std::wstring> WidestTextCandidates(std::vector<std::wstring> texts,
                                               const std::function<double(wchar_t)>& charWidth,
                                               const std::function<int(const std::wstring&)>& measure);

// A sized column's width: the widest text, at least 180, plus 20 pixels.
inline constexpr int kMinFittedWidth = 180;
inline constexpr int kFittedMargin = 20;

}  // namespace hdx
