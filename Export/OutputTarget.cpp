/*
 * Keeps the hit provider in a function-local static and reads and writes the output choice held by
 * the system object. ResolveOutputChoice turns the dialog's radio button and row checks into an
 * OutputChoice.
 */
#include "Export/OutputTarget.h"

#include "Main/HDXSys.h"

namespace hdx {

namespace {

ItemHitsProvider& Provider() {
  static ItemHitsProvider provider;
  return provider;
}

}  // namespace

void SetItemHitsProvider(ItemHitsProvider provider) { Provider() = std::move(provider); }

std::vector<const CatalogItem*> CurrentItemHits() {
  // An empty provider yields no hits.
  return Provider() ? Provider()() : std::vector<const CatalogItem*>();
}

OutputTarget CurrentOutputTarget() {
  OutputTarget target;
  const VantrelSys& sys = GetSys();
  target.searchResults = sys.outputSearchResults != 0;
  target.catalogIds = sys.outputCatalogIds;
  // Hits are fetched only for a search-result target; otherwise itemHits stays empty.
  if (target.searchResults) target.itemHits = CurrentItemHits();
  return target;
}

}  // namespace hdx

namespace hdx {

bool ResolveOutputChoice(OutputScope scope, const std::vector<CatalogRowCheck>& rows, OutputChoice* choice) {
  *choice = OutputChoice();
  if (scope == OutputScope::kSearchResult) {
    choice->searchResults = 1;
    return true;
  }
  for (const CatalogRowCheck& row : rows)
    if (scope == OutputScope::kAllCatalogs || row.checked) choice->catalogIds.push_back(row.id);
  // "All catalogs" succeeds even with no rows and gives an empty id list.
  return scope == OutputScope::kAllCatalogs || !choice->catalogIds.empty();
}

void StoreOutputChoice(const OutputChoice& choice) {
  VantrelSys& sys = GetSys();
  sys.outputCatalogIds = choice.catalogIds;
  sys.outputSearchResults = choice.searchResults;
}

}  // namespace hdx
