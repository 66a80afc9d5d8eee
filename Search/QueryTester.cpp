/*
 * Builds a QueryTarget for one item or one catalog and evaluates the shared parsed query on it,
 * using this tester's own run state.
 */
#include "Search/QueryTester.h"

#include <memory>

namespace hdx {

bool QueryTester::TestItem(const CatalogItem& item) {
  QueryTarget target;
  target.item = &item;
  target.document = m_document;
  target.state = &m_state;
  return m_query.Evaluate(target);
}

bool QueryTester::TestCatalog(const Catalog& catalog) {
  QueryTarget target;
  target.catalog = &catalog;
  target.document = m_document;
  target.state = &m_state;
  return m_query.Evaluate(target);
}

SearchTesterFactory QueryTesterFactory(const ParsedQuery& query, const HDXDoc* document) {
  // The query is captured by reference, so it must outlive every tester the factory makes.
  return [&query, document] { return std::make_unique<QueryTester>(query, document); };
}

}  // namespace hdx
