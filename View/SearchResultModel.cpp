/*
 * Keeps the search-result hits as pointer lists per mode, filled by Begin and AddHits in message
 * order, plus one saved pair of lists for stepping back after a narrowing. The status texts are
 * cached behind m_statusValid, which each change to the lists clears and ComputeStatusTexts sets.
 * Column sizing runs in two passes: LongestColumnTexts keeps the longest texts by UTF-16 length in
 * a bounded heap, and WidestTextCandidates drops those whose width bound cannot reach the measured
 * widest.
 */
#include "View/SearchResultModel.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogItem.h"
#include "Columns/SearchResultSort.h"
#include "libfqx/text/fqx_format.h"
#include "platform/byte_size_text.h"
#include "platform/utf16.h"

namespace hdx {

bool SearchResultModel::Begin(bool narrowing, int64_t target) {
  m_itemHits.clear();
  m_catalogHits.clear();
  // A narrowing keeps the previous lists that KeepForNarrowing filled, so Restore can go back to
  // them.
  if (!narrowing) {
    m_prevItemHits.clear();
    m_prevCatalogHits.clear();
  }
  m_statusValid = false;
  // The lists are already emptied here, so a target other than 0 or 1 leaves the old mode with
  // empty lists.
  if (target == 0)
    m_mode = PANEL_MODE_ITEMS;
  else if (target == 1)
    m_mode = PANEL_MODE_CATALOGS;
  else
    return false;
  return true;
}

void SearchResultModel::AddHits(std::span<void* const> hits) {
  if (m_mode == PANEL_MODE_ITEMS) {
    // In PANEL_MODE_NONE neither branch runs and the hits are dropped.
    for (void* hit : hits) m_itemHits.push_back(static_cast<CatalogItem*>(hit));
  } else if (m_mode == PANEL_MODE_CATALOGS) {
    for (void* hit : hits) m_catalogHits.push_back(static_cast<Catalog*>(hit));
  }
  m_statusValid = false;
}

void SearchResultModel::Clear() {
  m_itemHits.clear();
  m_prevItemHits.clear();
  m_catalogHits.clear();
  m_prevCatalogHits.clear();
  m_statusValid = false;
}

void SearchResultModel::KeepForNarrowing() {
  m_prevItemHits = m_itemHits;
  m_prevCatalogHits = m_catalogHits;
  m_prevSettings = m_settings;
}

bool SearchResultModel::Restore() {
  if (!CanRestore()) return false;
  // Only the current mode's list comes back; the other mode's previous list is dropped by the
  // clears below.
  if (m_mode == PANEL_MODE_CATALOGS) {
    m_catalogHits = std::move(m_prevCatalogHits);
  } else if (m_mode == PANEL_MODE_ITEMS) {
    m_itemHits = std::move(m_prevItemHits);
  }
  // A moved-from vector is valid but unspecified, so both are cleared to make CanRestore false.
  m_prevCatalogHits.clear();
  m_prevItemHits.clear();
  m_settings = m_prevSettings;
  m_statusValid = false;
  return true;
}

size_t SearchResultModel::Count() const {
  switch (m_mode) {
    case PANEL_MODE_ITEMS:
      return m_itemHits.size();
    case PANEL_MODE_CATALOGS:
      return m_catalogHits.size();
    default:
      return 0;
  }
}

CatalogItem* SearchResultModel::ItemAt(size_t row) const {
  return m_mode == PANEL_MODE_ITEMS && row < m_itemHits.size() ? m_itemHits[row] : nullptr;
}

Catalog* SearchResultModel::CatalogAt(size_t row) const {
  return m_mode == PANEL_MODE_CATALOGS && row < m_catalogHits.size() ? m_catalogHits[row] : nullptr;
}

bool SearchResultModel::Sort(ColumnKind kind, bool ascending) {
  if (m_mode == PANEL_MODE_ITEMS) return SortItemHits(m_itemHits, kind, ascending);
  if (m_mode == PANEL_MODE_CATALOGS) return SortCatalogHits(m_catalogHits, kind, ascending);
  return false;
}

const std::wstring& SearchResultModel::HitText() {
  ComputeStatusTexts();
  return m_hitText;
}

const std::wstring& SearchResultModel::SizeText() {
  ComputeStatusTexts();
  return m_sizeText;
}

void SearchResultModel::ComputeStatusTexts() {
  if (m_statusValid) return;
  m_hitText.clear();
  m_sizeText.clear();
  if (m_mode == PANEL_MODE_ITEMS) {
    uint64_t total = 0;
    for (const CatalogItem* item : m_itemHits) {
      // Only files and archives add to the size; other kinds are counted as hits but not summed.
      if (item->m_kind == ITEM_KIND_FILE || item->m_kind == ITEM_KIND_ARCHIVE) total += item->GetSize();
    }
    m_hitText = fqx::FormatString(L"Hit: %u", static_cast<unsigned>(m_itemHits.size()));
    m_sizeText =
        fqx::FormatString(L"Size: %s(%s)", platform::FormatByteSize(total).c_str(), FormatGroupedNumber(total).c_str());
  } else if (m_mode == PANEL_MODE_CATALOGS) {
    // In catalog mode the size text stays empty.
    m_hitText = fqx::FormatString(L"Hit: %u", static_cast<unsigned>(m_catalogHits.size()));
  }
  m_statusValid = true;
}

namespace {

size_t NameLength(const CatalogItem* item) { return platform::Utf16Length(item->GetNameView()); }

// The length of GetPath('/') without making it. Hits come folder by
// folder, so the length of the last parent's path is kept.
class PathLengths {
 public:
  size_t operator()(const CatalogItem* item) {
    // An item without a parent counts 0.
    if (!item->m_parent) return 0;
    const CatalogItem* parent = item->m_parent;
    // Sibling hits share a parent, so the parent's path is walked once per run of siblings, not
    // once per hit.
    if (parent != m_parent) {
      m_parent = parent;
      m_parentLength = Walk(parent);
    }
    const size_t own = NameLength(item);
    // The root has no name in the path; an item right below it starts it.
    return parent->m_parent ? m_parentLength + 1 + own : own;
  }

 private:
  static size_t Walk(const CatalogItem* item) {
    size_t length = 0, names = 0;
    // The loop stops at the root, whose name is therefore not counted.
    for (const CatalogItem* at = item; at && at->m_parent; at = at->m_parent) {
      length += NameLength(at);
      ++names;
    }
    // Names are joined by one separator each, one fewer than the names.
    return length + (names > 0 ? names - 1 : 0);
  }
  const CatalogItem* m_parent = nullptr;
  size_t m_parentLength = 0;
};

size_t CatalogNameLength(const CatalogItem* item) {
  return item->m_catalog ? platform::Utf16Length(item->m_catalog->m_name) : 0;
}

std::wstring TextOf(const CatalogItem* item, ColumnKind kind) {
  switch (kind) {
    case COL_CATALOG:
      return item->m_catalog ? item->m_catalog->m_name : std::wstring();
    case COL_PATH:
      return item->GetPath(L'/');
    default:
      return item->GetName();
  }
}

}  // namespace

std::vector<std::wstring> LongestColumnTexts(const std::vector<CatalogItem*>& hits, ColumnKind kind, size_t limit) {
  // The `limit` longest, the first hit among equals, in a heap whose top is
  // the one to drop next: a million hits are never all kept.
  using Entry = std::pair<size_t, uint32_t>;  // length, index
  // As the heap's order, the top is the shortest kept, the latest index among equal lengths.
  // Example, limit 2, lengths 5,3,5,7: after 5 and 3, the second 5 replaces 3, then 7 replaces the
  // later 5, leaving 7 and the first 5.
  const auto longer = [](const Entry& a, const Entry& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  std::vector<Entry> kept;
  kept.reserve(std::min(limit, hits.size()));
  PathLengths pathLength;
  const Catalog* lastCatalog = nullptr;
  size_t catalogLength = 0;
  // A limit of 0 keeps nothing and returns an empty vector.
  for (size_t i = 0; i < hits.size() && limit > 0; ++i) {
    const CatalogItem* hit = hits[i];
    if (!hit) continue;
    size_t length;
    if (kind == COL_PATH) {
      length = pathLength(hit);
    } else if (kind == COL_CATALOG) {
      // The catalog name length is recomputed only when the catalog changes from the previous hit.
      if (!lastCatalog || hit->m_catalog != lastCatalog) catalogLength = CatalogNameLength(hit);
      lastCatalog = hit->m_catalog;
      length = catalogLength;
    } else {
      length = NameLength(hit);
    }
    const Entry entry{length, static_cast<uint32_t>(i)};
    if (kept.size() < limit) {
      kept.push_back(entry);
      std::push_heap(kept.begin(), kept.end(), longer);
    } else if (longer(entry, kept.front())) {
      std::pop_heap(kept.begin(), kept.end(), longer);
      kept.back() = entry;
      std::push_heap(kept.begin(), kept.end(), longer);
    }
  }
  // Sorting the heap with the same order puts the longest first and the earlier index first among
  // equals.
  std::sort_heap(kept.begin(), kept.end(), longer);
  std::vector<std::wstring> texts;
  texts.reserve(kept.size());
  // Texts, paths included, are built only for the kept hits.
  for (const Entry& entry : kept) texts.push_back(TextOf(hits[entry.second], kind));
  return texts;
}

std::vector<std::wstring> WidestTextCandidates(std::vector<std::wstring> texts,
                                               const std::function<double(wchar_t)>& charWidth,
                                               const std::function<int(const std::wstring&)>& measure) {
  // With fewer than two texts there is nothing to prune.
  if (texts.size() < 2) return texts;
  std::unordered_map<wchar_t, double> widths;
  const auto bound = [&](const std::wstring& text) {
    double sum = 0;
    for (const wchar_t c : text) {
      const auto [at, added] = widths.try_emplace(c, 0.0);
      // charWidth runs once per distinct character; later uses read the cached width.
      if (added) at->second = charWidth(c);
      sum += at->second;
    }
    return sum;
  };
  using Entry = std::pair<double, size_t>;  // bound, index
  std::vector<Entry> entries;
  entries.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) entries.emplace_back(bound(texts[i]), i);
  // Stable, so texts with equal bounds keep their input order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first > b.first; });
  const double widest = measure(texts[entries.front().second]);
  std::vector<std::wstring> kept;
  std::unordered_set<std::wstring_view> seen;
  for (const auto& [sum, index] : entries) {
    // Room for kerning apart, and for the measured width's rounding.
    if (!kept.empty() && sum + 2 + sum / 32 < widest) break;
    // The views point into `texts`, which is not changed after this, and a repeated text is kept
    // once.
    if (seen.insert(texts[index]).second) kept.push_back(texts[index]);
  }
  return kept;
}

}  // namespace hdx
