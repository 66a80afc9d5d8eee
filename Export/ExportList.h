// The items an export writes, in the order it writes them.
#pragma once

#include <cstdint>
#include <vector>

#include "Catalog/Catalog.h"

class HDXDoc;

namespace hdx {

// Appends the folder's descendants depth first: at each level the children
// ordered by SortByName (folders first, then files and archives, by name
// without regard to case; equal names keep their stored order), each
// folder or archive followed at once by its whole contents. The folder
// itself is not appended. Any depth is safe.
void FlattenCatalogTree(std::vector<const CatalogItem*>& list, const CatalogFolder& folder);

// The catalogs of the document, in the document's order, whose ids occur
// in `ids`; each once however often its id occurs.
std::vector<const Catalog*> ChosenCatalogs(const HDXDoc& doc, const std::vector<uint32_t>& ids);

}  // namespace hdx
