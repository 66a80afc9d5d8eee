// What must hold for any document the catalog reader accepted, whatever
// the bytes: used by the tests and the fuzz harnesses. Returns the first
// broken rule, or an empty text.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "Catalog/HDXDoc.h"

namespace hdxtest {

// Walks a document the reader accepted and returns a short text naming the first rule it breaks,
// or an empty string when every rule holds. Each catalog is checked for a root, a unique nonzero
// id, a disk type in 0..3 and a root that points back to it. Its folder tree is then walked
// depth-first on an explicit stack, checking each item's links, its kind against its class, and
// its flag bits against stored data, while tracking the largest item id. Last, the category tree
// is walked from the root. The order of the checks decides which message is returned when several
// rules break.
inline std::string CheckCatalogModel(const HDXDoc& doc) {
  std::unordered_set<uint32_t> catalogIds;
  for (const hdx::CatalogPtr& c : doc.m_catalogs) {
    if (!c || !c->m_root) return "catalog without root";
    // insert reports false for an id already seen, so the second catalog carrying a repeated id
    // fails here.
    if (c->m_id == 0 || !catalogIds.insert(c->m_id).second) return "catalog id 0 or twice";
    if (c->m_diskType < 0 || c->m_diskType > 3) return "disk type out of range";
    if (c->m_root->m_catalog != c.get()) return "root of another catalog";
    uint32_t highest = 0;
    std::vector<const hdx::CatalogFolder*> stack{c->m_root.get()};
    while (!stack.empty()) {
      const hdx::CatalogFolder* folder = stack.back();
      stack.pop_back();
      for (const hdx::CatalogItemPtr& item : folder->Children()) {
        if (item->m_parent != folder || item->m_catalog != c.get()) return "wrong parent or catalog link";
        const auto* sub = dynamic_cast<const hdx::CatalogFolder*>(item.get());
        // The dynamic class and IsFolderKind must agree both ways, and no item inside a catalog
        // may carry the catalog-row kind.
        if ((sub != nullptr) != item->IsFolderKind() || item->m_kind == hdx::ITEM_KIND_CATALOG_ROW)
          return "kind does not match the class";
        for (hdx::DigestKind kind : {hdx::DigestKind::Crc32, hdx::DigestKind::Md5, hdx::DigestKind::Sha1,
                                     hdx::DigestKind::Sha256, hdx::DigestKind::Sha512})
          if ((item->m_properties & hdx::DigestProperty(kind)) && !item->DigestData(kind))
            return "digest bit without a digest";
        if ((item->m_properties & hdx::ITEM_PROP_COMMENT) && item->GetComment().empty())
          return "comment bit without a comment";
        highest = std::max(highest, item->m_id);
        if (sub) stack.push_back(sub);
      }
    }
    // With no items, highest stays 0 and any next id of 1 or more passes; items with ids 1 to 5
    // need a next id of at least 6.
    if (c->m_nextItemId <= highest) return "next item id not above every item id";
  }
  // The root category's own id is not checked, only that no child reuses 0.
  std::vector<const hdx::CatalogCategory*> categories{doc.m_rootCategory.get()};
  while (!categories.empty()) {
    const hdx::CatalogCategory* c = categories.back();
    categories.pop_back();
    for (const hdx::CatalogCategoryPtr& child : c->m_children) {
      if (child->m_parent != c) return "wrong category parent";
      if (child->m_id == 0) return "category with the root's id";
      categories.push_back(child.get());
    }
  }
  return {};
}

}  // namespace hdxtest
