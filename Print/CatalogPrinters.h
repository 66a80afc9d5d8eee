// The two printouts: the chosen catalogs as lists of their items, and the
// search result's item hits grouped by catalog. Both lay out through
// PrintLayout and are driven by the file list's printout (count the pages,
// then draw each).
#pragma once

#include <cstdint>
#include <vector>

#include "Catalog/CatalogItem.h"
#include "Print/PrintLayout.h"

class HDXDoc;

namespace hdx {

// The largest recorded size of the items it walks (0 for items without one).
class CatalogTrvMaxSizeFinder : public CatalogItemTraverser {
 public:
  CatalogTrvMaxSizeFinder() { m_recursive = 1; }
  void Visit(CatalogItem* item) override;
  uint64_t m_max = 0;
};

// Whether hit a goes before hit b: their "/"-joined paths compared with A
// to Z folded.
bool SortByItemPath(const CatalogItem* a, const CatalogItem* b);

// The chosen catalogs in the document's order, each a title and its items
// listed as the exports list them (WalkCatalogTree: a folder or archive,
// then its contents, each folder's children by name).
class CatalogTrvPrinter {
 public:
  // Collects the catalogs of `catalogIds`, measures and counts the pages.
  void BeginPrinting(PrintSurface& surface, const HDXDoc& doc, const std::vector<uint32_t>& catalogIds,
                     const PrintPageSetup& setup);
  // The largest size of the items of the catalogs of `catalogIds`.
  static uint64_t FindMaxSize(const HDXDoc& doc, const std::vector<uint32_t>& catalogIds);
  int PageCount() const { return m_layout.PageCount(); }
  void PrintPages(PrintSurface& surface, int page) const { m_layout.DrawPage(surface, page); }
  const PrintLayout& Layout() const { return m_layout; }

 private:
  PrintLayout m_layout;
};

// The item hits grouped by catalog: groups ordered by catalog name with A
// to Z folded and then by catalog id (so equally named catalogs never
// interleave), each group's hits by SortByItemPath.
class SearchResultPrinter {
 public:
  void BeginPrinting(PrintSurface& surface, const std::vector<const CatalogItem*>& hits, const PrintPageSetup& setup);
  int PageCount() const { return m_layout.PageCount(); }
  void PrintPages(PrintSurface& surface, int page) const { m_layout.DrawPage(surface, page); }
  const PrintLayout& Layout() const { return m_layout; }

  static std::vector<PrintGroup> GroupHits(const std::vector<const CatalogItem*>& hits);
  static uint64_t FindMaxSize(const std::vector<PrintGroup>& groups);

 private:
  PrintLayout m_layout;
};

}  // namespace hdx
