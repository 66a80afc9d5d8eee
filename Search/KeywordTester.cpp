/*
 * Adapts a finder to the search walk's tester interface, passing items and catalogs on to
 * SearchMatcher. The factory builds one tester per walk thread. The first call gets the given
 * finder itself and later calls get prepared clones, so a finder's scratch room is never used by
 * two threads.
 */
#include "Search/KeywordTester.h"

#include "Catalog/CatalogItem.h"

namespace hdx {

KeywordTester::KeywordTester(DefaultFinderPtr finder) : m_finder(std::move(finder)) {
  // The columns are worked out once from the finder's switches; with a null finder they stay
  // default.
  if (m_finder) m_columns = SearchMatcher::ItemColumnsOf(*m_finder);
}

bool KeywordTester::TestItem(const CatalogItem& item) {
  return SearchMatcher::MatchItem(m_finder.get(), &item, m_columns);
}

bool KeywordTester::TestCatalog(const Catalog& catalog) {
  return SearchMatcher::MatchCatalog(m_finder.get(), &catalog);
}

bool KeywordTester::Enters(const CatalogFolder& folder) {
  // Folders that are not archives are always entered, and so is every folder when there is no
  // finder.
  if (folder.m_kind != ITEM_KIND_ARCHIVE || !m_finder) return true;
  const int32_t* s = m_finder->m_options.m_switches;
  return s[SearchOptions::kArchives] != 0 && s[SearchOptions::kInsideArchives] != 0;
}

SearchTesterFactory KeywordTesterFactory(DefaultFinderPtr finder) {
  // The flag lives in shared storage, so all copies of the returned factory agree that the
  // original finder has already been handed out.
  auto given = std::make_shared<bool>(false);
  return [finder = std::move(finder), given]() -> std::unique_ptr<SearchTester> {
    if (!finder) return std::make_unique<KeywordTester>(nullptr);
    if (!*given) {
      *given = true;
      return std::make_unique<KeywordTester>(finder);
    }
    DefaultFinderPtr copy = finder->ClonePrepared();
    // If cloning fails, the factory returns no tester at all rather than one without a finder.
    if (!copy) return nullptr;
    return std::make_unique<KeywordTester>(std::move(copy));
  };
}

}  // namespace hdx
