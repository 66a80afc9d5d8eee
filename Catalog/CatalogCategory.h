// The category tree by which catalogs are grouped. The root has id 0 and an
// empty name that is never part of a path; paths join names with "/".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hdx {

class CatalogCategory;
using CatalogCategoryPtr = std::shared_ptr<CatalogCategory>;

// Id for the next new category, shared by the document and the importers.
extern uint32_t g_nextCategoryId;

class CatalogCategory {
 public:
  CatalogCategory() = default;
  ~CatalogCategory();
  CatalogCategory(const CatalogCategory&) = delete;
  CatalogCategory& operator=(const CatalogCategory&) = delete;

  void AddChild(CatalogCategoryPtr child);
  // byPath false: the first direct child of that name; true: the first
  // category below this one (depth-first) whose whole path is `text`.
  CatalogCategoryPtr FindChild(const std::wstring& text, bool byPath) const;
  // The first category below this one (not this one) with that id.
  CatalogCategoryPtr FindById(uint32_t id) const;
  // Takes the first category below this one with that id out of the tree.
  bool RemoveById(uint32_t id);
  std::wstring GetPath() const;

  std::wstring m_name;
  uint32_t m_id = 0;
  std::vector<CatalogCategoryPtr> m_children;
  CatalogCategory* m_parent = nullptr;
};

CatalogCategoryPtr MakeCategory(uint32_t id);

// Gives each category of the list the next id from g_nextCategoryId, in
// list order, then attaches those without a parent to `root`.
void AttachImportedCategories(const std::vector<CatalogCategoryPtr>& categories, CatalogCategory* root);

}  // namespace hdx
