/*
 * Turns catalogs or search hits into PrintGroup lists (a title and its items) and hands them to
 * PrintLayout::Begin, together with the largest item size when the page setup asks for sizes. Page
 * counting and drawing then go through the layout. CatalogTrvPrinter walks each chosen catalog's
 * tree, while SearchResultPrinter sorts and groups the hits itself.
 */
#include "Print/CatalogPrinters.h"

#include <algorithm>

#include "Catalog/Catalog.h"
#include "Catalog/HDXDoc.h"
#include "Export/ExportList.h"
#include "util/TextCompare.h"

namespace hdx {

void CatalogTrvMaxSizeFinder::Visit(CatalogItem* item) { m_max = std::max(m_max, item->GetSize()); }

bool SortByItemPath(const CatalogItem* a, const CatalogItem* b) {
  return CompareAsciiNoCase(a->GetPath(L'/'), b->GetPath(L'/')) < 0;
}

void CatalogTrvPrinter::BeginPrinting(PrintSurface& surface, const HDXDoc& doc,
                                      const std::vector<uint32_t>& catalogIds, const PrintPageSetup& setup) {
  std::vector<PrintGroup> groups;
  for (const Catalog* catalog : ChosenCatalogs(doc, catalogIds)) {
    PrintGroup group{catalog->m_name, {}};
    WalkCatalogTree(*catalog->GetRootFolder(), [&](const CatalogItem& item) {
      // Only pointers into the document's items are kept, so the document must outlive the
      // printout.
      group.items.push_back(&item);
      return true;
    });
    groups.push_back(std::move(group));
  }
  // The largest size is found only when the setup prints sizes; otherwise 0 is passed.
  m_layout.Begin(surface, setup, std::move(groups), setup.size ? FindMaxSize(doc, catalogIds) : 0);
}

uint64_t CatalogTrvPrinter::FindMaxSize(const HDXDoc& doc, const std::vector<uint32_t>& catalogIds) {
  CatalogTrvMaxSizeFinder maxSize;
  // A second walk over the same catalogs; the finder is recursive, so every level below each root
  // counts.
  for (const Catalog* catalog : ChosenCatalogs(doc, catalogIds)) maxSize.WalkChildren(catalog->GetRootFolder().get());
  return maxSize.m_max;
}

std::vector<PrintGroup> SearchResultPrinter::GroupHits(const std::vector<const CatalogItem*>& hits) {
  std::vector<const CatalogItem*> sorted;
  for (const CatalogItem* hit : hits)
    if (hit && hit->m_catalog) sorted.push_back(hit);
  std::stable_sort(sorted.begin(), sorted.end(), [](const CatalogItem* a, const CatalogItem* b) {
    const int byName = CompareAsciiNoCase(a->m_catalog->m_name, b->m_catalog->m_name);
    // Names that are equal once folded compare by id: "Disk" with id 3 and "disk" with id 1 give
    // id 1 first, and each catalog's hits stay together.
    return byName != 0 ? byName < 0 : a->m_catalog->m_id < b->m_catalog->m_id;
  });
  std::vector<PrintGroup> groups;
  for (const CatalogItem* hit : sorted) {
    // After the sort, a change of catalog starts a new group; a group's first item tells which
    // catalog it holds.
    if (groups.empty() || groups.back().items.front()->m_catalog != hit->m_catalog)
      groups.push_back({hit->m_catalog->m_name, {}});
    groups.back().items.push_back(hit);
  }
  // Stable, so hits with the same path keep their previous order.
  for (PrintGroup& group : groups) std::stable_sort(group.items.begin(), group.items.end(), SortByItemPath);
  return groups;
}

uint64_t SearchResultPrinter::FindMaxSize(const std::vector<PrintGroup>& groups) {
  uint64_t max = 0;
  for (const PrintGroup& group : groups)
    for (const CatalogItem* item : group.items) max = std::max(max, item->GetSize());
  return max;
}

void SearchResultPrinter::BeginPrinting(PrintSurface& surface, const std::vector<const CatalogItem*>& hits,
                                        const PrintPageSetup& setup) {
  std::vector<PrintGroup> groups = GroupHits(hits);
  const uint64_t maxSize = setup.size ? FindMaxSize(groups) : 0;
  m_layout.Begin(surface, setup, std::move(groups), maxSize);
}

}  // namespace hdx
