// The query search's test of one target, for the search walk: the parsed
// query evaluated on an item or a catalog, with the thread's own run state.
#pragma once

#include "Search/QueryParser.h"
#include "Search/QueryRunState.h"
#include "Search/SearchWalk.h"

class HDXDoc;

namespace hdx {

// Archives are entered like folders.
class QueryTester : public SearchTester {
 public:
  // `query` and `document` must outlive the tester; the query is only read.
  QueryTester(const ParsedQuery& query, const HDXDoc* document) : m_query(query), m_document(document) {}
  bool TestItem(const CatalogItem& item) override;
  bool TestCatalog(const Catalog& catalog) override;

 private:
  const ParsedQuery& m_query;
  const HDXDoc* m_document;
  QueryRunState m_state;
};

// Testers for the threads of one walk, each with a run state of its own.
SearchTesterFactory QueryTesterFactory(const ParsedQuery& query, const HDXDoc* document);

}  // namespace hdx
