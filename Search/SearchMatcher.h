// Which items and catalogs a keyword search finds: the switches of the
// finder's own copy of the options decide which items are candidates and
// which of their texts the finder is asked about. Read-only on the model;
// runs on the thread that owns the finder.
#pragma once

#include <vector>

namespace hdx {
class Catalog;
class CatalogItem;
class DefaultFinder;
}  // namespace hdx

// The pair under test; lives for one test.
struct SearchMatcher {
  hdx::DefaultFinder* m_finder = nullptr;
  const hdx::CatalogItem* m_item = nullptr;
  const hdx::Catalog* m_catalog = nullptr;

  // The columns an item test reads, from the finder's switches: the name,
  // then every other kind that is on and has an item text, in kind order.
  // Kinds without an item text are left out, so a negation never finds an
  // item by an empty one.
  struct ItemColumns {
    bool name = false;
    std::vector<int> others;
  };
  static ItemColumns ItemColumnsOf(const hdx::DefaultFinder& finder);

  // The item is a candidate (CheckItemKind) and the finder accepts one of
  // its searched columns (ItemColumnsOf). False for a missing finder or
  // item. A search testing many items takes the columns once and passes
  // them in.
  static bool MatchItem(hdx::DefaultFinder* finder, const hdx::CatalogItem* item);
  static bool MatchItem(hdx::DefaultFinder* finder, const hdx::CatalogItem* item, const ItemColumns& columns);
  // The catalog's name, volume label, serial number text, each tag on its
  // own (MatchCatalogTags), comment, and the column texts of time,
  // capacity, free space, category and root, each when its switch is on.
  // False for a missing finder or catalog.
  static bool MatchCatalog(hdx::DefaultFinder* finder, const hdx::Catalog* catalog);

  // Files need switch 3, folders switch 4, archives switch 5; with switch 6
  // off, an item below an archive is refused.
  bool CheckItemKind() const;
  // The catalog's tag text split at blanks, each tag tested alone: 'a b'
  // finds only a catalog with one tag holding both.
  bool MatchCatalogTags() const;
};
