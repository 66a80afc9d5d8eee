/*
 * Copies a catalog's editable properties to and from a CatalogPropertyValues, gives a category's
 * path text, and builds the hint that tells the document's views a catalog changed.
 * CatalogModifyHintBefore must run before the catalog changes and AnnounceCatalogModified after.
 * The first records the id with the old name, category and comment; the second adds the new ones
 * and broadcasts the hint through UpdateAllViews.
 */
#include "Catalog/CatalogPropertyEdit.h"

#include "Catalog/HDXDoc.h"
#include "Catalog/TagMenu.h"

namespace hdx {

CatalogPropertyValues ReadCatalogPropertyValues(const Catalog& catalog) {
  CatalogPropertyValues v;
  v.name = catalog.m_name;
  v.hasCategory = catalog.m_categoryId != 0;
  v.categoryId = catalog.m_categoryId;
  v.comment = catalog.m_comment;
  v.tags = catalog.m_tag;
  v.diskType = catalog.m_diskType;
  return v;
}

void ApplyCatalogPropertyValues(Catalog& catalog, const CatalogPropertyValues& values) {
  if (catalog.m_name != values.name) catalog.m_name = values.name;
  // With hasCategory false, any chosen id is dropped and the catalog gets no category (0).
  catalog.m_categoryId = values.hasCategory ? values.categoryId : 0;
  catalog.m_comment = values.comment;
  // The comment flag bit follows the text: it is set when the comment is non-empty and cleared
  // otherwise.
  if (values.comment.empty()) catalog.m_properties &= ~CATALOG_PROP_COMMENT;
  else catalog.m_properties |= CATALOG_PROP_COMMENT;
  // The tag flag is decided from the tag as stored after BlankIdeographicSpaces, so it follows the
  // converted text.
  catalog.m_tag = BlankIdeographicSpaces(values.tags);
  if (catalog.m_tag.empty()) catalog.m_properties &= ~CATALOG_PROP_TAG;
  else catalog.m_properties |= CATALOG_PROP_TAG;
  // An out-of-range disk type leaves the stored one unchanged.
  if (values.diskType >= DISK_TYPE_HDD && values.diskType <= DISK_TYPE_REMOVABLE) catalog.m_diskType = values.diskType;
}

std::wstring CategoryPathText(const HDXDoc& doc, uint32_t categoryId) {
  // Id 0 means no category and returns empty without a lookup; an id the document does not know
  // also gives empty.
  if (categoryId == 0) return {};
  const CatalogCategoryPtr category = doc.FindCategory(categoryId);
  return category ? category->GetPath() : std::wstring();
}

CatalogModifyHint CatalogModifyHintBefore(const Catalog& catalog) {
  CatalogModifyHint hint;
  hint.catalogId = catalog.m_id;
  hint.oldCategoryId = catalog.m_categoryId;
  hint.oldName = catalog.m_name;
  hint.oldComment = catalog.m_comment;
  return hint;
}

void AnnounceCatalogModified(HDXDoc& doc, const Catalog& catalog, CatalogModifyHint hint) {
  hint.newCategoryId = catalog.m_categoryId;
  hint.newName = catalog.m_name;
  hint.newComment = catalog.m_comment;
  // Set before UpdateAllViews, so it is already in place while the views handle the hint.
  doc.m_lastChangedCatalogId = catalog.m_id;
  doc.UpdateAllViews(nullptr, UPDATE_HINT_MODIFY_CATALOG, &hint);
}

}  // namespace hdx
