// The catalog tree and navigator panes without the windows: the value each
// tree item carries (kind in the top four bits, an id in the low 28), the
// ids a selected item stands for, which catalogs a navigator selection
// shows, the sub-folders put under a folder item and their order, the
// delayed selection announcement, and where saved queries hang.
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Catalog/CatalogItem.h"
#include "DB/HDXQueryItems.h"

class HDXDoc;

namespace platform {
class TickClock;
}

namespace hdx {

class Catalog;
class CatalogItem;
class CatalogFolder;

enum TreeValueKind : uint32_t {
  TREE_VALUE_PLACEHOLDER = 0,
  TREE_VALUE_FOLDER = 2,
  TREE_VALUE_CATEGORY = 3,
  TREE_VALUE_CATALOG = 4,
};
constexpr uint32_t kTreeIdMask = 0x0FFFFFFF;
// The placeholder child that gives an unfilled folder its expand button.
constexpr uint32_t kTreePlaceholderValue = kTreeIdMask;
inline constexpr wchar_t kTreePlaceholderText[] = L"DUMMY";

// The id's own top four bits are dropped.
constexpr uint32_t MakeTreeValue(TreeValueKind kind, uint32_t id) {
  return (static_cast<uint32_t>(kind) << 28) | (id & kTreeIdMask);
}
constexpr uint32_t TreeValueKindOf(uint32_t value) { return value >> 28; }
constexpr uint32_t TreeValueId(uint32_t value) { return value & kTreeIdMask; }

// The catalog id and folder id of a tree item from the values of the item
// and its ancestors, the item first: the catalog is the nearest catalog
// value (0 for none); the folder is the item's own id, 0 at the top level.
void TreeItemIds(const std::vector<uint32_t>& selfToTop, uint32_t* catalogId, uint32_t* folderId);

// What the navigator selected.
struct CatalogFilter {
  enum Kind { kAll, kCategory, kTag } kind = kAll;
  uint32_t categoryId = 0;
  std::wstring tag;
};
// Whether one of the blank-separated words of the catalog's tag text equals
// `tag`, without regard to case; never without the tag property.
bool CatalogHasTag(const Catalog& catalog, const std::wstring& tag);
// The catalogs the tree shows, in document order: all of them, those filed
// directly under the category (none when it is not found), or those with
// the tag.
std::vector<Catalog*> CatalogsToShow(const HDXDoc& doc, const CatalogFilter& filter);

// Whether the folder has a child folder or archive (the item then gets the
// placeholder).
bool HasTreeChild(const CatalogFolder* folder);
// The folder's child folders and archives as the tree lists them: by their
// order index for an ordered folder, else by label.
std::vector<CatalogItem*> TreeChildren(const CatalogFolder* folder);
// The tree's label order: case ignored (simple lower case), then by unit.
bool TreeLabelLess(const std::wstring& a, const std::wstring& b);

// The folders a drill fills, from the topmost down: the chain from the
// item's parent upwards, stopping before the first folder already filled
// (or after the root).
std::vector<CatalogFolder*> DrillChain(CatalogItem* item);

// Clears the masked state bits (0x1 to 0x20) of every item it visits.
class CatalogTrvItemClearFlags : public CatalogItemTraverser {
 public:
  explicit CatalogTrvItemClearFlags(uint32_t mask) : m_mask(mask & 0x3F) { m_recursive = 1; }
  void Visit(CatalogItem* item) override { item->m_state &= ~m_mask; }
  uint32_t m_mask;
};
// The tree no longer holds any folder of the catalog below `root`.
void ClearTreeFilled(CatalogFolder* root);

// The delayed announcement of a selection: changes closer together than the
// delay are announced once, for the last.
class SelectionDebounce {
 public:
  static constexpr uint64_t kDelayMs = 20;
  explicit SelectionDebounce(const platform::TickClock& clock) : m_clock(clock) {}
  void Changed(uint32_t catalogId, uint32_t folderId);
  void Cancel() { m_pending.reset(); }
  bool Pending() const { return m_pending.has_value(); }
  // Milliseconds until the pending selection is due (0 when due or none).
  uint64_t Remaining() const;
  struct Selection {
    uint32_t catalogId = 0;
    uint32_t folderId = 0;
  };
  // The pending selection when it is due; it is then no longer pending.
  std::optional<Selection> TakeDue();

 private:
  const platform::TickClock& m_clock;
  std::optional<Selection> m_pending;
  uint64_t m_due = 0;
};

// Where each saved query hangs: the index (into the list) of the query it
// is shown under, -1 for the saved-query root. A query goes under the first
// query shown before it whose id equals its parent id, else under the root.
std::vector<int> PlaceQueries(const std::vector<QueryItem>& queries);

}  // namespace hdx
