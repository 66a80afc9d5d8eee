/*
 * Decides whether one catalog item or one catalog matches a DefaultFinder. An item test first
 * filters by kind and archive nesting (CheckItemKind), then tries the name and the columns
 * ItemColumnsOf chose, stopping at the first text the finder accepts. A catalog test tries fixed
 * fields, then each tag separately, then the column texts. A SearchMatcher value only carries the
 * finder and the object for the member checks.
 */
#include "Search/SearchMatcher.h"

#include <string_view>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogItem.h"
#include "Columns/ColumnText.h"
#include "Search/DefaultFinder.h"

using hdx::Catalog;
using hdx::CatalogItem;

namespace {

// The catalog columns tested besides the fixed fields, by their column text.
constexpr ColumnKind kCatalogTextColumns[] = {COL_TIME, COL_CAPACITY, COL_FREESPACE, COL_CATEGORY, COL_ROOT};

bool SwitchOn(const hdx::DefaultFinder& finder, int index) { return finder.m_options.m_switches[index] != 0; }
bool ColumnOn(const hdx::DefaultFinder& finder, ColumnKind kind) { return finder.m_options.Column(kind) != 0; }

}  // namespace

// Every kind after COL_NAME up to COLUMN_KIND_COUNT is scanned; a kind needs both its switch on
// and a non-null getter, so `others` comes out in ascending kind order.
SearchMatcher::ItemColumns SearchMatcher::ItemColumnsOf(const hdx::DefaultFinder& finder) {
  ItemColumns columns;
  columns.name = ColumnOn(finder, COL_NAME);
  for (ColumnKind kind = COL_NAME + 1; kind < COLUMN_KIND_COUNT; ++kind)
    if (ColumnOn(finder, kind) && ColumnTextGetters[kind]) columns.others.push_back(kind);
  return columns;
}

// This form recomputes the column list on every call; loops over many items should use the
// three-argument form.
bool SearchMatcher::MatchItem(hdx::DefaultFinder* finder, const CatalogItem* item) {
  if (!finder) return false;
  return MatchItem(finder, item, ItemColumnsOf(*finder));
}

bool SearchMatcher::MatchItem(hdx::DefaultFinder* finder, const CatalogItem* item, const ItemColumns& columns) {
  if (!finder || !item) return false;
  const SearchMatcher matcher{finder, item, nullptr};
  if (!matcher.CheckItemKind()) return false;
  // The name straight from the item: the commonest test copies nothing.
  if (columns.name) {
    // The name field is read only when the item's property flag marks it present; otherwise the
    // finder is asked about an empty view.
    const std::wstring_view name =
        (item->m_properties & hdx::ITEM_PROP_NAME) ? std::wstring_view(item->m_name) : std::wstring_view();
    if (finder->Match(name)) return true;
  }
  for (ColumnKind kind : columns.others)
    if (finder->Match(ColumnTextGetters[kind](item))) return true;
  return false;
}

bool SearchMatcher::CheckItemKind() const {
  const hdx::DefaultFinder& f = *m_finder;
  // Kinds other than these three pass the kind test; only the archive rule below applies to them.
  switch (m_item->m_kind) {
    case hdx::ITEM_KIND_FILE:
      if (!SwitchOn(f, SearchOptions::kFiles)) return false;
      break;
    case hdx::ITEM_KIND_FOLDER:
      if (!SwitchOn(f, SearchOptions::kFolders)) return false;
      break;
    case hdx::ITEM_KIND_ARCHIVE:
      if (!SwitchOn(f, SearchOptions::kArchives)) return false;
      break;
    default:
      break;
  }
  // With switch 6 on, every candidate passes; with it off, any item with an archive ancestor is
  // refused, whatever its kind.
  return SwitchOn(f, SearchOptions::kInsideArchives) || !m_item->HasArchiveAncestor();
}

bool SearchMatcher::MatchCatalog(hdx::DefaultFinder* finder, const Catalog* catalog) {
  if (!finder || !catalog) return false;
  const SearchMatcher matcher{finder, nullptr, catalog};
  // The fields are tried in a fixed order and the first accepted one returns, so later texts such
  // as the serial number text are built only when earlier ones fail.
  if (ColumnOn(*finder, COL_NAME) && finder->Match(catalog->m_name)) return true;
  if (ColumnOn(*finder, COL_VOLUMENAME) && finder->Match(catalog->m_volumeName)) return true;
  if (ColumnOn(*finder, COL_VOLUMESN) && finder->Match(catalog->GetVolumeSerialText())) return true;
  if (ColumnOn(*finder, COL_TAG) && matcher.MatchCatalogTags()) return true;
  if (ColumnOn(*finder, COL_COMMENT) && finder->Match(catalog->m_comment)) return true;
  for (ColumnKind kind : kCatalogTextColumns)
    if (ColumnOn(*finder, kind) && finder->Match(CatalogColumnText(catalog, kind))) return true;
  return false;
}

// Example with tags "a  bc": start 0 finds end 1 and tests "a"; start 1 and 2 are blanks and are
// skipped; start 3 finds no blank, so end is 5 and "bc" is tested. Repeated, leading or trailing
// blanks never yield an empty tag.
bool SearchMatcher::MatchCatalogTags() const {
  const std::wstring_view tags = m_catalog->m_tag;
  size_t start = 0;
  while (start < tags.size()) {
    if (tags[start] == L' ') {
      ++start;
      continue;
    }
    size_t end = tags.find(L' ', start);
    if (end == std::wstring_view::npos) end = tags.size();
    if (m_finder->Match(tags.substr(start, end - start))) return true;
    start = end;
  }
  return false;
}
