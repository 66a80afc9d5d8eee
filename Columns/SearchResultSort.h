// The orders of the search-result panel's hits by one column. Item hits
// mostly take the file list's comparators (ColumnSort.h); the catalog and
// path columns have orders of their own, and the comment, codec-part and
// EXIF distance columns none. Catalog hits have one comparator per catalog
// column, ascending only: descending is the exact reverse of ascending,
// ties included.
//
// Every comparator is a strict weak ordering. The sorts read each hit's key
// once and sort the keys, not the hits; they change no hit.
#pragma once

#include <vector>

#include "Columns/ColumnSort.h"

class HDXDoc;
namespace hdx {
class Catalog;
}

// The names of the items' catalogs with A to Z folded, then by UTF-16
// unit. No folders-first rule.
struct SortByCatalog : ItemComparator {
  using ItemComparator::ItemComparator;
  bool operator()(const hdx::CatalogItem* left, const hdx::CatalogItem* right) const;
};
// The items' paths below the catalog root joined with "/", by UTF-16 unit
// (case-sensitive: "A" before "a"). No folders-first rule.
struct SortByPath : ItemComparator {
  using ItemComparator::ItemComparator;
  bool operator()(const hdx::CatalogItem* left, const hdx::CatalogItem* right) const;
};

// Ascending catalog orders: whether `left` goes before `right`.
using CatalogComparator = bool (*)(const hdx::Catalog* left, const hdx::Catalog* right);
bool SortCatalogsByName(const hdx::Catalog* left, const hdx::Catalog* right);
bool SortCatalogsByTime(const hdx::Catalog* left, const hdx::Catalog* right);
bool SortCatalogsByCapacity(const hdx::Catalog* left, const hdx::Catalog* right);
bool SortCatalogsByFreeSpace(const hdx::Catalog* left, const hdx::Catalog* right);
// Catalogs with a category first, ordered by the category's own name (as
// the open document, g_pCurrentDoc, finds it; a category it does not find
// after one it finds); catalogs without one, and catalogs of one category,
// are equal. Without an open document all are equal.
bool SortCatalogsByCategory(const hdx::Catalog* left, const hdx::Catalog* right);
bool SortCatalogsByRoot(const hdx::Catalog* left, const hdx::Catalog* right);
bool SortCatalogsByVolumeName(const hdx::Catalog* left, const hdx::Catalog* right);
bool SortCatalogsByVolumeSN(const hdx::Catalog* left, const hdx::Catalog* right);
bool SortCatalogsByComment(const hdx::Catalog* left, const hdx::Catalog* right);
bool SortCatalogsByTag(const hdx::Catalog* left, const hdx::Catalog* right);

// The comparator of catalog column `kind` (0 to 9); null for other kinds.
CatalogComparator CatalogComparatorFor(ColumnKind kind);

// Whether the panel orders item hits by column `kind`.
bool HasSearchResultItemOrder(ColumnKind kind);

// Sorts item hits by column `kind` (unstable: ties end in no particular
// order). False, the hits untouched, for a kind without an order.
bool SortItemHits(std::vector<hdx::CatalogItem*>& hits, ColumnKind kind, bool ascending);
// Sorts catalog hits ascending by column `kind`, then reverses them for
// descending. A kind outside 0 to 9 leaves them unsorted, but descending
// still reverses them. False when unsorted.
bool SortCatalogHits(std::vector<hdx::Catalog*>& hits, ColumnKind kind, bool ascending);
