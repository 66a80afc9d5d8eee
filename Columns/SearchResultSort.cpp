/*
 * Orders the search-result panel's hits by one column. HasSearchResultItemOrder decides first
 * whether item hits have an order. The catalog and path columns then build one text key per item
 * and sort the keys; when the key sort returns false, std::sort runs with SortByCatalog or
 * SortByPath instead. Every other column goes to SortItemsByColumn. Catalog hits take a plain
 * comparator from a ten-entry table indexed by column kind, sort ascending and are reversed for
 * descending; the category order reads g_pCurrentDoc at the moment it compares.
 */
#include "Columns/SearchResultSort.h"

#include <algorithm>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogItem.h"
#include "Catalog/HDXDoc.h"
#include "Columns/ColumnSortKeys.h"
#include "platform/utf16.h"
#include "platform/win_time.h"
#include "util/TextCompare.h"

using hdx::Catalog;
using hdx::CatalogItem;

namespace {

// An item without a catalog gives an empty view rather than reading through a null pointer.
std::wstring_view CatalogNameOf(const CatalogItem* item) {
  return item->m_catalog ? std::wstring_view(item->m_catalog->m_name) : std::wstring_view();
}

// Turns a three-way result into a before test; descending flips the sign test rather than the
// operands, so a tie (0) is false both ways and the order stays strict. Example: -1 is true
// ascending and false descending.
bool Directed(int compared, bool ascending) { return ascending ? compared < 0 : compared > 0; }

bool Utf16Before(const std::wstring& left, const std::wstring& right) {
  return platform::CompareUtf16Units(left, right) < 0;
}

platform::FILETIME FileTimeOf(const Catalog* catalog) {
  platform::FILETIME time = 0;
  // A time that fails to convert counts as 0, so all such catalogs tie with one another.
  if (!platform::SystemTimeToFileTime(catalog->m_time, &time)) time = 0;
  return time;
}

// The category's own name, when the open document finds it.
const std::wstring* CategoryName(const Catalog* catalog) {
  // Without an open document no category can be found by name.
  if (!g_pCurrentDoc) return nullptr;
  const hdx::CatalogCategoryPtr category = g_pCurrentDoc->FindCategory(catalog->m_categoryId);
  return category ? &category->m_name : nullptr;
}

}  // namespace

bool SortByCatalog::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return Directed(CompareAsciiNoCase(CatalogNameOf(left), CatalogNameOf(right)), ascending);
}

bool SortByPath::operator()(const CatalogItem* left, const CatalogItem* right) const {
  return Directed(platform::CompareUtf16Units(left->GetPath(L'/'), right->GetPath(L'/')), ascending);
}

bool SortCatalogsByName(const Catalog* left, const Catalog* right) { return Utf16Before(left->m_name, right->m_name); }

bool SortCatalogsByTime(const Catalog* left, const Catalog* right) { return FileTimeOf(left) < FileTimeOf(right); }

bool SortCatalogsByCapacity(const Catalog* left, const Catalog* right) {
  return left->m_diskTotal < right->m_diskTotal;
}

bool SortCatalogsByFreeSpace(const Catalog* left, const Catalog* right) { return left->m_diskFree < right->m_diskFree; }

// Ranks: 0 a category the document finds, 1 one it does not, 2 none; only
// found categories are ordered among themselves, and one category is
// equal to itself whatever its name.
bool SortCatalogsByCategory(const Catalog* left, const Catalog* right) {
  if (!g_pCurrentDoc) return false;
  // The same id, both 0 included, is equal before any lookup, so a category never has its name
  // looked up against itself.
  if (left->m_categoryId == right->m_categoryId) return false;
  const std::wstring* l = left->m_categoryId ? CategoryName(left) : nullptr;
  const std::wstring* r = right->m_categoryId ? CategoryName(right) : nullptr;
  // Example: left category 5 is found, right has id 0, so lRank 0 and rRank 2 and left goes first;
  // two unfound categories 7 and 8 both rank 1 and are equal.
  const int lRank = left->m_categoryId == 0 ? 2 : l ? 0 : 1;
  const int rRank = right->m_categoryId == 0 ? 2 : r ? 0 : 1;
  if (lRank != rRank) return lRank < rRank;
  // Only rank 0 carries names, so only found categories are compared by text; l and r are non-null
  // here.
  return lRank == 0 && Utf16Before(*l, *r);
}

bool SortCatalogsByRoot(const Catalog* left, const Catalog* right) {
  return Utf16Before(left->m_rootPath, right->m_rootPath);
}

bool SortCatalogsByVolumeName(const Catalog* left, const Catalog* right) {
  return Utf16Before(left->m_volumeName, right->m_volumeName);
}

bool SortCatalogsByVolumeSN(const Catalog* left, const Catalog* right) {
  return left->m_volumeSerial < right->m_volumeSerial;
}

bool SortCatalogsByComment(const Catalog* left, const Catalog* right) {
  return Utf16Before(left->m_comment, right->m_comment);
}

bool SortCatalogsByTag(const Catalog* left, const Catalog* right) { return Utf16Before(left->m_tag, right->m_tag); }

CatalogComparator CatalogComparatorFor(ColumnKind kind) {
  // Entry n is the comparator of column kind n, so this order must follow the catalog column kinds
  // 0 to 9.
  static constexpr CatalogComparator kTable[10] = {
      SortCatalogsByName,     SortCatalogsByTime, SortCatalogsByCapacity,   SortCatalogsByFreeSpace,
      SortCatalogsByCategory, SortCatalogsByRoot, SortCatalogsByVolumeName, SortCatalogsByVolumeSN,
      SortCatalogsByComment,  SortCatalogsByTag};
  // Any kind outside 0 to 9, negative ones included, gets null instead of reading past the table.
  return kind >= 0 && kind < 10 ? kTable[kind] : nullptr;
}

bool HasSearchResultItemOrder(ColumnKind kind) {
  // Catalog and path always have an order here, the listed columns never do, and any other kind
  // follows the file list's comparator.
  switch (kind) {
    case COL_CATALOG:
    case COL_PATH:
      return true;
    case COL_COMMENT:
    case COL_CODEC_CONTAINER:
    case COL_CODEC_VIDEO:
    case COL_CODEC_AUDIO:
    case COL_CODEC_EXTRA:
    case COL_EXIF_DISTANCE:
      return false;
    default:
      return HasItemComparator(kind);
  }
}

bool SortItemHits(std::vector<CatalogItem*>& hits, ColumnKind kind, bool ascending) {
  if (!HasSearchResultItemOrder(kind)) return false;
  CatalogItem** first = hits.data();
  CatalogItem** last = first + hits.size();
  if (kind == COL_CATALOG) {
    // The key reads the catalog name as a view into the catalog's own string.
    const auto key = [](const CatalogItem* item, ItemSortKey* k, SortTexts*) { SetSortText(k, CatalogNameOf(item)); };
    if (!SortItemsByKeys(first, last, ascending, key)) std::sort(first, last, SortByCatalog(ascending));
    return true;
  }
  if (kind == COL_PATH) {
    const auto key = [](const CatalogItem* item, ItemSortKey* k, SortTexts* texts) {
      // GetPath builds a new string per item, which goes through texts->Keep before the key takes
      // it; the exact compare matches SortByPath's case-sensitive order.
      SetSortTextExact(k, texts->Keep(item->GetPath(L'/')));
    };
    if (!SortItemsByKeysParallel(first, last, ascending, key)) std::sort(first, last, SortByPath(ascending));
    return true;
  }
  // Any kind that reaches this line passed HasItemComparator above.
  return SortItemsByColumn(first, last, kind, ascending);
}

bool SortCatalogHits(std::vector<Catalog*>& hits, ColumnKind kind, bool ascending) {
  const CatalogComparator compare = CatalogComparatorFor(kind);
  if (compare) std::sort(hits.begin(), hits.end(), compare);
  // Reversing after the sort mirrors it exactly, ties included; an unknown kind still gets
  // reversed here, so descending flips the incoming order.
  if (!ascending) std::reverse(hits.begin(), hits.end());
  return compare != nullptr;
}
