// The catalog columns' texts read the catalog's fields as they are, whatever
// its property bits say.
#include "Catalog/Catalog.h"
#include "Catalog/CatalogCategory.h"
#include "Catalog/HDXDoc.h"
#include "Columns/ColumnText.h"

using hdx::Catalog;

namespace {

// Each getter returns an empty text for a null catalog, so a row without a catalog still gets its
// cells.
std::wstring CatalogName(const Catalog* c) { return c ? c->m_name : L""; }
std::wstring CatalogTime(const Catalog* c) { return c ? c->GetTimeText() : L""; }
std::wstring CatalogCapacity(const Catalog* c) { return c ? c->GetCapacityText() : L""; }
std::wstring CatalogFreeSpace(const Catalog* c) { return c ? c->GetFreeSpaceText() : L""; }
std::wstring CatalogRoot(const Catalog* c) { return c ? c->m_rootPath : L""; }
std::wstring CatalogVolumeName(const Catalog* c) { return c ? c->m_volumeName : L""; }
std::wstring CatalogVolumeSN(const Catalog* c) { return c ? c->GetVolumeSerialText() : L""; }
std::wstring CatalogComment(const Catalog* c) { return c ? c->m_comment : L""; }
std::wstring CatalogTag(const Catalog* c) { return c ? c->m_tag : L""; }

// The category's own name, not its path; the root category (id 0) shows
// nothing.
std::wstring CatalogCategoryText(const Catalog* c) {
  // Also empty when no document is open, because the category is looked up in g_pCurrentDoc.
  if (!c || c->m_categoryId == 0 || !g_pCurrentDoc) return L"";
  hdx::CatalogCategoryPtr category = g_pCurrentDoc->FindCategory(c->m_categoryId);
  return category ? category->m_name : L"";
}

}  // namespace

// Indexed by ColumnKind, so the entries must follow the kinds' numbering; slots past the tenth
// entry are null and give empty text below.
const CatalogColumnTextGetter CatalogColumnTextGetters[COLUMN_KIND_COUNT] = {
    CatalogName, CatalogTime,       CatalogCapacity, CatalogFreeSpace, CatalogCategoryText,
    CatalogRoot, CatalogVolumeName, CatalogVolumeSN, CatalogComment,   CatalogTag,
};

std::wstring CatalogColumnText(const Catalog* catalog, ColumnKind kind) {
  // An out-of-range kind, or one without a getter, yields empty text instead of a call.
  if (!IsColumnKind(kind) || !CatalogColumnTextGetters[kind]) return L"";
  return CatalogColumnTextGetters[kind](catalog);
}
