/*
 * Fixes the order the export writes items in. WalkCatalogTree goes depth first with an explicit
 * stack of sorted child lists instead of recursion. ChosenCatalogs filters the document's catalogs
 * by id.
 */
#include "Export/ExportList.h"

#include <algorithm>
#include <unordered_set>

#include "Catalog/HDXDoc.h"
#include "Columns/ColumnSort.h"

namespace hdx {

namespace {

std::vector<const CatalogItem*> SortedChildren(const CatalogFolder& folder) {
  std::vector<const CatalogItem*> children;
  children.reserve(folder.Children().size());
  for (const CatalogItemPtr& child : folder.Children()) children.push_back(child.get());
  // A stable sort keeps the stored order among children that compare equal.
  std::stable_sort(children.begin(), children.end(), SortByName(true));
  return children;
}

}  // namespace

bool WalkCatalogTree(const CatalogFolder& folder, const std::function<bool(const CatalogItem&)>& visit) {
  // One level per entry: the sorted children and the next one to visit.
  struct Level {
    std::vector<const CatalogItem*> children;
    size_t next = 0;
  };
  std::vector<Level> stack;
  stack.push_back({SortedChildren(folder), 0});
  while (!stack.empty()) {
    // This reference is not used after the push below, which may reallocate the stack and leave it
    // dangling.
    Level& level = stack.back();
    if (level.next == level.children.size()) {
      stack.pop_back();
      continue;
    }
    const CatalogItem* child = level.children[level.next++];
    if (!visit(*child)) return false;
    // The child's level is pushed on top, so its whole contents are visited before its next
    // sibling. The cast relies on every item with IsFolderKind being a CatalogFolder.
    if (child->IsFolderKind())
      stack.push_back({SortedChildren(static_cast<const CatalogFolder&>(*child)), 0});
  }
  return true;
}

std::vector<const Catalog*> ChosenCatalogs(const HDXDoc& doc, const std::vector<uint32_t>& ids) {
  // The set makes repeated ids count once; the output order is the document's, not the order of
  // `ids`.
  const std::unordered_set<uint32_t> chosen(ids.begin(), ids.end());
  std::vector<const Catalog*> out;
  for (const CatalogPtr& catalog : doc.m_catalogs)
    if (chosen.count(catalog->m_id)) out.push_back(catalog.get());
  return out;
}

}  // namespace hdx
