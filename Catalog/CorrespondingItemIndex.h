// Finds, for items of a new tree, the item at the same path in another tree
// (a re-scan's previous tree), as FindCorrespondingItem does: the folders
// (or archives) on the way by name, the first of equal names, then the
// first child of the item's name. Each folder of the other tree is indexed
// by name the first time a look-up passes it, so looking up every item of
// a tree costs time linear in its size, also in a folder of many files.
//
// The other tree must not change while the index lives. Any thread: a
// look-up holds the index's lock.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Catalog/CatalogItem.h"

namespace hdx {

class CorrespondingItemIndex {
 public:
  explicit CorrespondingItemIndex(CatalogFolder* otherRoot) : m_root(otherRoot) {}

  // The item of the other tree at the item's path below its root, or null.
  CatalogItem* Find(const CatalogItem* item);

 private:
  struct Names {
    CatalogFolder* folder = nullptr;  // the first folder or archive of the name
    CatalogItem* any = nullptr;       // the first item of the name
  };
  using FolderNames = std::unordered_map<std::wstring_view, Names>;
  const FolderNames& NamesOf(CatalogFolder* folder);

  CatalogFolder* m_root;
  std::mutex m_lock;
  std::unordered_map<const CatalogFolder*, FolderNames> m_folders;  // guarded by m_lock
};

}  // namespace hdx
