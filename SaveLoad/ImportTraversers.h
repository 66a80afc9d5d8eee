// The walks of the import framework over a new catalog's item tree, and the
// two tree changes they share with the importers' path index: appending an
// imported item and turning a file into the folder that receives it.
// Worker thread while the import runs; UI thread at the hand-over.
#pragma once

#include "Catalog/ItemArena.h"

#include <string>

#include "Catalog/CatalogItem.h"

namespace hdx {

// Appends `item` as the last child of `folder` with the catalog's next id.
void AppendImportedItem(CatalogFolder& folder, CatalogItemPtr item);

// Replaces `file` (a child of `parent`) by a new folder of its name, size,
// attributes, present times and comment; an archive (with the file's
// digests) when `archivePromotion` is set and the size is not 0. The folder
// goes to the end of the parent with the catalog's next id; the file's id,
// position and extension records are not kept. Returns the folder.
CatalogFolder* PromoteFileToFolder(CatalogFolder& parent, CatalogItem& file, bool archivePromotion);

// Files an item below the folder whose path ("/"-joined, from below the
// root) equals the target: the first item of that path in depth-first
// order takes it, a file being promoted first. Folders whose path does not
// occur in the target are not entered. Walk it from the catalog's root.
class CatalogTrvImportItem : public CatalogItemTraverser {
 public:
  CatalogTrvImportItem(std::wstring target, CatalogItemPtr item, int archivePromotion)
      : m_target(std::move(target)), m_item(std::move(item)), m_archivePromotion(archivePromotion) {}

  void Visit(CatalogItem* item) override;

  std::wstring m_target;
  CatalogItemPtr m_item;
  int m_done = 0;
  int m_archivePromotion;

 protected:
  bool Descends(CatalogFolder* folder) override;
};

// Turns the present times of every item walked from local time into UTC,
// except inside archives (whose members keep the times the archive lists).
// Walk it over the children of a catalog's root.
class CatalogTrvItemResolveFileTime : public CatalogItemTraverser {
 public:
  CatalogTrvItemResolveFileTime() { m_recursive = 1; }
  void Visit(CatalogItem* item) override;
};

}  // namespace hdx

namespace hdx {

// The item an importer fills from a line: a file with an empty name,
// attributes 0, size 0, level 0, the name, size and attribute properties
// and no time. With `arena`, carved from it (for importers of many lines).
CatalogItemPtr NewImportedFile(ItemArena* arena = nullptr);

// The folder a line marked as a folder becomes: the row's name, attributes,
// comment and present times; size 0, no digests.
CatalogFolderPtr MakeImportedFolder(const CatalogItem& row, ItemArena* arena = nullptr);

}  // namespace hdx
