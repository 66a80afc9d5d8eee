#include "Catalog/ThumbStoreRebuild.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Main/TextLog.h"
#include "Thumb/ThumbDB.h"

namespace hdx {
namespace {

constexpr wchar_t kThumbExtension[] = L"Thumbnail";

// The items that carry thumbnail records, in walk order, folders included,
// with their offsets.
class ThumbItemCollector : public CatalogItemTraverser {
 public:
  ThumbItemCollector() { m_recursive = 1; }
  void Visit(CatalogItem* item) override {
    auto thumb = std::dynamic_pointer_cast<CatalogExtensionThumb>(item->FindExtension(kThumbExtension));
    if (!thumb) return;
    items.push_back(item);
    offsets.push_back(thumb->m_offsets);
  }

  std::vector<CatalogItem*> items;
  std::vector<std::vector<uint32_t>> offsets;
};

}  // namespace

bool RebuildThumbStore(CThumbDB& store, HDXDoc* doc) {
  if (!doc) doc = g_pCurrentDoc;
  ThumbItemCollector walk;
  try {
    if (doc) doc->TraverseAllCatalogs(walk);
  } catch (const std::bad_alloc&) {
    TextLogAddLine(L"Could not write new thumb database.");
    return false;
  }
  switch (store.RebuildThumbDB(walk.offsets)) {
    case ThumbRebuild::kNotOpen:
      return true;
    case ThumbRebuild::kFailed:
      return false;
    case ThumbRebuild::kRebuilt:
      break;
  }
  for (size_t i = 0; i < walk.items.size(); ++i) {
    CatalogItem* item = walk.items[i];
    // Offsets that could not be copied are dropped: kept, they would point
    // at some other record of the new store.
    item->RemoveExtensions(kThumbExtension);
    if (walk.offsets[i].empty()) continue;
    try {
      auto thumb = std::make_shared<CatalogExtensionThumb>();
      thumb->m_offsets = std::move(walk.offsets[i]);
      item->AddExtension(std::move(thumb));
    } catch (const std::bad_alloc&) {
      TextLogAddLine(L"ThumbRewriter> Bad alloc (CatalogExtensionThumb)");
    }
  }
  return true;
}

}  // namespace hdx
