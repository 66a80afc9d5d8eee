// The last task of a re-scan that rebuilt the tree: copies every comment of
// the previous tree onto the item at the same path in the new tree, archive
// members included. Paths are compared exactly, so an item renamed on disk,
// in letter case too, loses its comment. The extension records of unchanged
// files were carried over earlier, by the reading modules.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Catalog/CatalogItem.h"
#include "Catalog/Task/MakeCatalogTask.h"

namespace hdx::MakeCatalog {

// The new tree's items by path ("/" joined names below the root), sorted
// by the texts' code units for lookup by bisection.
using PathIndex = std::vector<std::pair<std::wstring, CatalogItem*>>;

// Appends every item of the walked tree to the index: folders, archives
// and archive members included.
class CMakeDB : public CatalogItemTraverser {
 public:
  explicit CMakeDB(PathIndex* index) : m_index(index) { m_recursive = 1; }
  void Visit(CatalogItem* item) override { m_index->emplace_back(item->GetPath(L'/'), item); }

 private:
  PathIndex* m_index;
};

class UpdateFixTask : public MakeCatalogTask {
 public:
  // -1 without a context or when cancelled; otherwise 0.
  int Run() override;
  const wchar_t* GetLabel() const override { return L"[ 更新しています... ]"; }

 private:
  // Walks the children of an old folder (and of archives below it).
  int WalkOld(const CatalogFolder& folder);
  CatalogItem* FindNew(const std::wstring& path) const;

  uint32_t m_total = 0;
  uint32_t m_handled = 0;
  PathIndex m_index;
  uint32_t m_indexSize = 0;
};

}  // namespace hdx::MakeCatalog
