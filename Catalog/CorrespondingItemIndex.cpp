/*
 * Maps an item of one tree to the item at the same path in the other tree. Find collects the
 * item's ancestors below its root, then descends from m_root one name at a time, all under m_lock.
 * NamesOf builds each folder's name map only on its first visit, so later look-ups through the
 * same folder are hash finds.
 */
#include "Catalog/CorrespondingItemIndex.h"

#include <vector>

namespace hdx {

const CorrespondingItemIndex::FolderNames& CorrespondingItemIndex::NamesOf(CatalogFolder* folder) {
  // try_emplace adds an empty map only for a folder not seen before; a folder seen before returns
  // its cached map at once.
  auto [at, added] = m_folders.try_emplace(folder);
  if (!added) return at->second;
  FolderNames& names = at->second;
  names.reserve(folder->Children().size());
  for (const CatalogItemPtr& child : folder->Children()) {
    // Keys view the names of the other tree, which outlives the index.
    Names& entry = names[child->GetNameView()];
    // The first child of a name wins for both fields, so later children of an equal name are never
    // found.
    if (!entry.any) entry.any = child.get();
    if (!entry.folder && child->IsFolderKind()) entry.folder = static_cast<CatalogFolder*>(child.get());
  }
  return names;
}

CatalogItem* CorrespondingItemIndex::Find(const CatalogItem* item) {
  if (!m_root || !item) return nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<const CatalogItem*> ancestors;
  // The walk stops at the ancestor that has no parent, so the item's own root is left out and
  // paths match below the roots.
  for (const CatalogFolder* p = item->m_parent; p && p->m_parent; p = p->m_parent) ancestors.push_back(p);
  CatalogFolder* folder = m_root;
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    const FolderNames& names = NamesOf(folder);
    const auto found = names.find((*it)->GetNameView());
    if (found == names.end() || !found->second.folder) return nullptr;
    folder = found->second.folder;
  }
  const FolderNames& names = NamesOf(folder);
  const auto found = names.find(item->GetNameView());
  return found == names.end() ? nullptr : found->second.any;
}

}  // namespace hdx
