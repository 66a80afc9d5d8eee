// The rows of the catalog list that the export and duplicate dialogs show,
// and their sort orders. The window side fills a list control from these.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hdx {

class Catalog;
class CatalogCategory;

// What the catalog list's sort needs of the document.
class CatalogLookup {
 public:
  virtual ~CatalogLookup() = default;
  virtual Catalog* FindCatalogById(uint32_t id) const = 0;
  // The category's name; empty when the id names none.
  virtual std::wstring CategoryName(uint32_t categoryId) const = 0;
};

constexpr int kCatalogListColumns = 8;

// Name, time, capacity, category name, root folder, volume label, serial
// number, comment.
std::array<std::wstring, kCatalogListColumns> CatalogListRowTexts(const Catalog& catalog,
                                                                  const CatalogCategory* category);

struct CatalogListSortRecord {
  const CatalogLookup* doc = nullptr;
  int ascending = 1;
};

// Compares two catalogs by one list column. An id that is 0 or names no
// catalog sorts after the others; two such ids compare equal, so the order
// is a strict weak ordering.
int CompareCatalogListRows(int column, uint32_t idA, uint32_t idB, const CatalogListSortRecord& record);

}  // namespace hdx
