// Building an archive's item tree from its member list: each member's path
// is split at "/" into folders, a folder the archive has no entry for
// becomes a virtual folder, and a directory entry that comes after its
// files turns that virtual folder into a real one.
//
// One thread (the archive-browsing task).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Catalog/CatalogItem.h"
#include "platform/win_time.h"

namespace hdx {
class Catalog;
}

namespace hdx::MakeCatalog {

// The child folders of each folder of one archive's tree by name, so a
// member is placed without searching the whole child list.
class ArchiveFolderIndex {
 public:
  CatalogFolder* Find(const CatalogFolder* parent, const std::wstring& name) const;
  // Keeps the first folder of a name, as a search of the children would.
  void Add(const CatalogFolder* parent, CatalogFolder* folder);

 private:
  std::unordered_map<const CatalogFolder*, std::unordered_map<std::wstring, CatalogFolder*>> m_folders;
};

enum class ArchiveEntryResult { Add, Merged, Duplicate };

// Whether `item` goes into `current` as a new child (Add), was merged into a
// virtual folder of its name, which it makes real (Merged), or names a real
// folder that is there already (Duplicate).
ArchiveEntryResult EntryArchiveDir(CatalogFolder* current, CatalogItem* item, const ArchiveFolderIndex& index);

// Places `item`, whose name holds the member's path, in the tree below
// `archive`, making the virtual folders on the way; new items get
// `provisionalId`. False when the path has no part or the item is a
// second entry for a real folder; the item is then not placed.
bool EntryToArchiveDir(CatalogFolder* archive, const CatalogItemPtr& item, uint32_t provisionalId,
                       ArchiveFolderIndex& index);

// The archiver's member attributes as an item keeps them: read-only,
// hidden, system, directory and archive stay, encrypted becomes 0x4000,
// everything else is dropped.
uint32_t ArchiveMemberAttributes(uint32_t archiverBits);

// An MS-DOS date and time as a FILETIME of the same wall time, no zone
// change; 0 when the fields are no valid time.
platform::FILETIME DosDateTimeToFileTime(uint16_t date, uint16_t time);

// The creation, access and update times of `from`, each with its presence
// bit, so a time `from` lacks stays absent on `to` (never shown as 1601).
void CopyItemTimes(CatalogItem& to, const CatalogItem& from);

// Gives every item it visits the catalog and the catalog's next item id,
// a folder before its children.
class CBrowseArchiveFinalizer : public CatalogItemTraverser {
 public:
  explicit CBrowseArchiveFinalizer(Catalog* catalog) : m_catalog(catalog) {}
  void Visit(CatalogItem* item) override;

 private:
  Catalog* m_catalog;
};

}  // namespace hdx::MakeCatalog
