// What the exports and the search-result printer read of the search
// results: the current item hits, in the order the result panel shows them.
// After a catalog search, and before any search, there are none.
//
// The pointers point into the open document; the panel drops them before
// the document frees a catalog, so they are valid while the caller runs on
// the UI thread and changes nothing. UI thread only.
#pragma once

#include <vector>

namespace hdx {

class CatalogItem;

class SearchResultSource {
 public:
  virtual ~SearchResultSource() = default;
  virtual const std::vector<CatalogItem*>& CurrentItemHits() const = 0;
};

}  // namespace hdx
