/*
 * Builds and reshapes a new catalog's item tree during an import. AppendImportedItem numbers and
 * appends a child. PromoteFileToFolder swaps a file for a folder built from the properties the
 * file had recorded, and CatalogTrvImportItem calls it when its target path names a file.
 * CatalogTrvImportItem matches each visited item's '/'-joined path against its target, and
 * Descends keeps it out of other folders. CatalogTrvItemResolveFileTime rewrites flagged times in
 * place.
 */
#include "SaveLoad/ImportTraversers.h"

#include <memory>

#include "Catalog/Catalog.h"

namespace hdx {

void AppendImportedItem(CatalogFolder& folder, CatalogItemPtr item) {
  // A folder not attached to a catalog gets id 0 instead of a catalog-wide number.
  uint32_t id = folder.m_catalog ? folder.m_catalog->NewItemId() : 0;
  folder.AddChild(std::move(item), id);
}

CatalogFolder* PromoteFileToFolder(CatalogFolder& parent, CatalogItem& file, bool archivePromotion) {
  auto folder = std::make_shared<CatalogFolder>();
  const uint32_t had = file.m_properties;
  folder->SetName(file.m_name);
  folder->m_size = (had & ITEM_PROP_SIZE) ? file.m_size : 0;
  // Size counts only when the file recorded one, so a file with no recorded size or a size of 0
  // always becomes a plain folder.
  folder->m_kind = (archivePromotion && folder->m_size != 0) ? ITEM_KIND_ARCHIVE : ITEM_KIND_FOLDER;
  folder->m_attributes = (had & ITEM_PROP_ATTRIBUTES) ? file.m_attributes : 0;
  // These bits are set even when the file lacked them, so their values fall back to 0.
  folder->m_properties = ITEM_PROP_NAME | ITEM_PROP_SIZE | ITEM_PROP_ATTRIBUTES;
  const struct {
    uint32_t bit;
    FILETIME CatalogItem::*time;
  } kTimes[] = {{ITEM_PROP_CREATE_TIME, &CatalogItem::m_createTime},
                {ITEM_PROP_ACCESS_TIME, &CatalogItem::m_accessTime},
                {ITEM_PROP_UPDATE_TIME, &CatalogItem::m_updateTime}};
  for (const auto& t : kTimes) {
    if (!(had & t.bit)) continue;
    (*folder).*(t.time) = file.*(t.time);
    folder->m_properties |= t.bit;
  }
  folder->m_level = 0;
  folder->SetComment(file.RawComment());
  // The comment text is copied whatever the flags say, but it is marked present only when the file
  // had it.
  folder->m_properties |= had & ITEM_PROP_COMMENT;
  if (folder->m_kind == ITEM_KIND_ARCHIVE) {
    for (DigestKind kind : kDigestKinds)
      if (const uint8_t* bytes = file.DigestData(kind)) folder->SetDigestBytes(kind, bytes);
  }
  // The file may be the item a walk is visiting: keep it alive until the
  // walk has let go of it.
  CatalogItemPtr keep;
  for (const CatalogItemPtr& child : parent.Children())
    if (child.get() == &file) keep = child;
  parent.RemoveChild(file.m_id);
  CatalogFolder* raw = folder.get();
  AppendImportedItem(parent, std::move(folder));
  return raw;
}

void CatalogTrvImportItem::Visit(CatalogItem* item) {
  // After one item has been filed, later visits do nothing; otherwise only an exact path match
  // goes on.
  if (m_done || item->GetPath(L'/') != m_target) return;
  CatalogFolder* target = nullptr;
  if (item->IsFolderKind()) {
    target = static_cast<CatalogFolder*>(item);
  } else if (item->m_parent) {
    CatalogItemPtr keep;  // the walk still points at the file
    for (const CatalogItemPtr& child : item->m_parent->Children())
      if (child.get() == item) keep = child;
    target = PromoteFileToFolder(*item->m_parent, *item, m_archivePromotion != 0);
  }
  // A file with no parent cannot be replaced, so the item stays unfiled and the walk goes on.
  if (!target) return;
  AppendImportedItem(*target, std::move(m_item));
  m_done = 1;
  // From here on Descends refuses every folder.
  m_stop = 1;
}

bool CatalogTrvImportItem::Descends(CatalogFolder* folder) {
  // This is a substring test, not a prefix test: with target "a/b/c", folders "a" and "a/b" are
  // entered, and so is a folder whose whole path is "b".
  return !m_stop && m_target.find(folder->GetPath(L'/')) != std::wstring::npos;
}

void CatalogTrvItemResolveFileTime::Visit(CatalogItem* item) {
  if (item->HasArchiveAncestor()) return;
  const struct {
    uint32_t bit;
    FILETIME CatalogItem::*time;
  } kTimes[] = {{ITEM_PROP_CREATE_TIME, &CatalogItem::m_createTime},
                {ITEM_PROP_UPDATE_TIME, &CatalogItem::m_updateTime},
                {ITEM_PROP_ACCESS_TIME, &CatalogItem::m_accessTime}};
  for (const auto& t : kTimes) {
    if (!(item->m_properties & t.bit)) continue;
    FILETIME utc = 0;
    // A failed conversion leaves the time as it was; times without their bit are never touched.
    if (platform::LocalFileTimeToFileTime(item->*(t.time), &utc)) item->*(t.time) = utc;
  }
}

}  // namespace hdx

namespace hdx {

CatalogItemPtr NewImportedFile(ItemArena* arena) {
  auto item = arena ? arena->MakeShared<CatalogItem>() : std::make_shared<CatalogItem>();
  item->m_kind = ITEM_KIND_FILE;
  item->m_properties = ITEM_PROP_NAME | ITEM_PROP_SIZE | ITEM_PROP_ATTRIBUTES;
  return item;
}

CatalogFolderPtr MakeImportedFolder(const CatalogItem& row, ItemArena* arena) {
  auto folder = arena ? arena->MakeShared<CatalogFolder>() : std::make_shared<CatalogFolder>();
  if (arena)
    folder->SetName(row.m_name.view(), *arena);
  else
    folder->m_name = row.m_name;
  folder->m_attributes = row.m_attributes;
  constexpr uint32_t kKept = ITEM_PROP_CREATE_TIME | ITEM_PROP_ACCESS_TIME | ITEM_PROP_UPDATE_TIME | ITEM_PROP_COMMENT;
  // Times and comment keep the row's flags. The three times are copied even when unflagged, so an
  // absent time carries whatever the row holds.
  folder->m_properties = ITEM_PROP_NAME | ITEM_PROP_SIZE | ITEM_PROP_ATTRIBUTES | (row.m_properties & kKept);
  folder->m_createTime = row.GetCreateTime();
  folder->m_accessTime = row.GetAccessTime();
  folder->m_updateTime = row.GetUpdateTime();
  if (row.m_properties & ITEM_PROP_COMMENT) folder->SetComment(row.RawComment());
  return folder;
}

}  // namespace hdx
