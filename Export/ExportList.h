// The items an export writes, in the order it writes them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Catalog/Catalog.h"

class HDXDoc;

namespace hdx {

// Calls `visit` with the folder's descendants depth first: at each level
// the children ordered by SortByName (folders first, then files and
// archives, by name without regard to case; equal names keep their stored
// order), each folder or archive followed at once by its whole contents.
// The folder itself is not visited. Stops at once when `visit` returns
// false, and returns false then. Holds only the sorted children of the
// levels under way, so a large catalog costs no list of its items; any
// depth is safe.
bool WalkCatalogTree(const CatalogFolder& folder, const std::function<bool(const CatalogItem&)>& visit);

// The catalogs of the document, in the document's order, whose ids occur
// in `ids`; each once however often its id occurs.
std::vector<const Catalog*> ChosenCatalogs(const HDXDoc& doc, const std::vector<uint32_t>& ids);

}  // namespace hdx
