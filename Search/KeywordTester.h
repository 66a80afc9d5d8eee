// The keyword searches' test of one target, for the search walk: the
// finder's matcher (SearchMatcher) on items and catalogs.
#pragma once

#include <memory>

#include "Search/DefaultFinder.h"
#include "Search/SearchMatcher.h"
#include "Search/SearchWalk.h"

namespace hdx {

class KeywordTester : public SearchTester {
 public:
  // A null finder finds nothing. The finder's switches are final by now.
  explicit KeywordTester(DefaultFinderPtr finder);
  bool TestItem(const CatalogItem& item) override;
  bool TestCatalog(const Catalog& catalog) override;
  // Archives are entered only when they may hold hits: switch 5 (archives
  // searched) and switch 6 (their insides) both on.
  bool Enters(const CatalogFolder& folder) override;

 private:
  DefaultFinderPtr m_finder;
  SearchMatcher::ItemColumns m_columns;
};

// Testers for the threads of one walk: the first gets `finder` itself, the
// others each a prepared copy of it (null when one cannot be made).
SearchTesterFactory KeywordTesterFactory(DefaultFinderPtr finder);

}  // namespace hdx
