// What an export or a printout covers: the chosen catalogs of the document
// or the item hits the search-result window shows. The system object keeps
// the choice (VantrelSys::outputCatalogIds, outputSearchResults); the hits
// come from whoever shows them, through the provider set here.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace hdx {

class CatalogItem;

struct OutputTarget {
  bool searchResults = false;
  std::vector<uint32_t> catalogIds;            // in the dialog's order; may repeat
  std::vector<const CatalogItem*> itemHits;    // in the order shown; items of the open document
};

// The current item hits of the search-result window in the order it shows
// them; empty after a catalog search. The window sets it; null: no hits.
using ItemHitsProvider = std::function<std::vector<const CatalogItem*>()>;
void SetItemHitsProvider(ItemHitsProvider provider);
std::vector<const CatalogItem*> CurrentItemHits();

// The target the system object holds, with the current hits when the
// target is the search result.
OutputTarget CurrentOutputTarget();

}  // namespace hdx

namespace hdx {

// The target the output-settings dialog chose: every listed catalog, the
// checked ones, or the search result.
enum class OutputScope { kAllCatalogs, kChosenCatalogs, kSearchResult };
struct CatalogRowCheck {
  uint32_t id = 0;
  bool checked = false;
};
struct OutputChoice {
  std::vector<uint32_t> catalogIds;
  int32_t searchResults = 0;
};
// The choice of `scope` over the list's rows in list order; false for
// chosen catalogs with no row checked.
bool ResolveOutputChoice(OutputScope scope, const std::vector<CatalogRowCheck>& rows, OutputChoice* choice);
// Puts the choice into the system object (shared by export and printing).
void StoreOutputChoice(const OutputChoice& choice);

}  // namespace hdx
