// The catalog property dialog's rules without the window, and the
// UPDATE_HINT_MODIFY_CATALOG announcement every catalog editor sends.
#pragma once

#include <cstdint>
#include <string>

#include "Catalog/Catalog.h"
#include "Catalog/DocumentHints.h"

class HDXDoc;

namespace hdx {

struct CatalogPropertyValues {
  std::wstring name;
  bool hasCategory = false;
  uint32_t categoryId = 0;
  std::wstring comment;
  std::wstring tags;
  int diskType = DISK_TYPE_HDD;
};

// The stored texts, whatever the presence bits say.
CatalogPropertyValues ReadCatalogPropertyValues(const Catalog& catalog);
// Nothing is refused. Without a category the catalog gets none; comment
// and tags set their presence bits when not empty and clear them when
// empty; the tags' ideographic spaces become blanks.
void ApplyCatalogPropertyValues(Catalog& catalog, const CatalogPropertyValues& values);

// The category's path, empty for none or an unknown id.
std::wstring CategoryPathText(const HDXDoc& doc, uint32_t categoryId);

// The old half of the hint, from the catalog before a change.
CatalogModifyHint CatalogModifyHintBefore(const Catalog& catalog);
// Fills the new half from the catalog, remembers it as the last changed
// one and sends UPDATE_HINT_MODIFY_CATALOG (sender none).
void AnnounceCatalogModified(HDXDoc& doc, const Catalog& catalog, CatalogModifyHint hint);

}  // namespace hdx
