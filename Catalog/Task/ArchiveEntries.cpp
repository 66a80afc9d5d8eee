/*
 * Places archive members into an item tree under one archive folder. EntryToArchiveDir splits each
 * member path at "/" and walks or creates the intermediate folders through ArchiveFolderIndex.
 * EntryArchiveDir then decides whether the last part is added, merged into a virtual folder of its
 * name, or rejected as a duplicate folder. A folder the archive does not list stays marked
 * ITEM_STATE_VIRTUAL and takes the attributes and times of the member that first needed it. Every
 * folder added must also go into the index, or a later member would create a second folder of the
 * same name.
 */
#include "Catalog/Task/ArchiveEntries.h"

#include <vector>

#include "Catalog/Catalog.h"
#include "Main/LibraryLog.h"
#include "libfqx/arc/fqx_arc_library.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"

namespace hdx::MakeCatalog {
namespace {

void Trace(const std::wstring& line) { LibraryLogLine(LOG_CHANNEL_TRACE, line); }
void Error(const std::wstring& line) { LibraryLogLine(LOG_CHANNEL_ERROR, line); }

// Empty parts are dropped, so "a//b/" gives "a" and "b", and "" or "/" gives none.
std::vector<std::wstring> SplitPath(const std::wstring& path) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'/', start);
    if (end == std::wstring::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A folder for a path part the archive has no entry of its own for; it
// takes the attributes and times of the member that needs it.
CatalogItemPtr MakeVirtualFolder(const std::wstring& name, const CatalogItem& member) {
  auto folder = std::make_shared<CatalogFolder>();
  folder->m_name = name;
  folder->m_attributes = member.GetAttributes();
  CopyItemTimes(*folder, member);
  folder->m_state |= ITEM_STATE_VIRTUAL;
  return folder;
}

}  // namespace

CatalogFolder* ArchiveFolderIndex::Find(const CatalogFolder* parent, const std::wstring& name) const {
  const auto folders = m_folders.find(parent);
  if (folders == m_folders.end()) return nullptr;
  const auto found = folders->second.find(name);
  return found == folders->second.end() ? nullptr : found->second;
}

void ArchiveFolderIndex::Add(const CatalogFolder* parent, CatalogFolder* folder) {
  m_folders[parent].emplace(folder->m_name, folder);
}

ArchiveEntryResult EntryArchiveDir(CatalogFolder* current, CatalogItem* item, const ArchiveFolderIndex& index) {
  // A non-folder is always added, even beside a folder of the same name.
  if (item->m_kind != ITEM_KIND_FOLDER) return ArchiveEntryResult::Add;
  CatalogFolder* existing = index.Find(current, item->m_name);
  if (!existing) return ArchiveEntryResult::Add;
  // The listed entry is not inserted itself: the virtual folder takes its attributes, times and
  // comment, keeps the children already placed under it, and becomes real.
  if (existing->m_state & ITEM_STATE_VIRTUAL) {
    existing->m_attributes = item->GetAttributes();
    CopyItemTimes(*existing, *item);
    existing->SetComment(item->RawComment());
    existing->m_state &= ~ITEM_STATE_VIRTUAL;
    Trace(fqx::FormatString(L"EntryArchiveDir: rewrite [%s]", existing->m_name.c_str()));
    return ArchiveEntryResult::Merged;
  }
  Error(fqx::FormatString(L"EntryArchiveDir: 多重フォルダ [%s]", existing->m_name.c_str()));
  return ArchiveEntryResult::Duplicate;
}

bool EntryToArchiveDir(CatalogFolder* archive, const CatalogItemPtr& item, uint32_t provisionalId,
                       ArchiveFolderIndex& index) {
  const std::wstring memberPath = item->m_name;
  const std::vector<std::wstring> parts = SplitPath(memberPath);
  if (parts.empty()) {
    Error(fqx::FormatString(L"EntryToArchiveDir: could not entry. (%s)", memberPath.c_str()));
    return false;
  }
  CatalogFolder* current = archive;
  // Every part but the last is a folder on the way; "a/b/c.txt" walks or makes "a" and then "b"
  // and leaves "c.txt" as the item's name.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    CatalogFolder* next = index.Find(current, parts[i]);
    if (!next) {
      CatalogItemPtr made = MakeVirtualFolder(parts[i], *item);
      next = static_cast<CatalogFolder*>(made.get());
      current->AddChild(made, provisionalId);
      index.Add(current, next);
      Trace(fqx::FormatString(L"EntryToArchiveDir: Make vdir (%s)", parts[i].c_str()));
    }
    current = next;
  }
  // The full path stays in memberPath for the log lines below.
  item->m_name = parts.back();
  switch (EntryArchiveDir(current, item.get(), index)) {
    case ArchiveEntryResult::Add:
      // A file whose name a folder of the archive has as well sits beside
      // that folder.
      current->AddChild(item, provisionalId);
      // A folder added here goes into the index, so later members find it instead of making a
      // virtual one.
      if (item->m_kind == ITEM_KIND_FOLDER) index.Add(current, static_cast<CatalogFolder*>(item.get()));
      return true;
    case ArchiveEntryResult::Merged:
      Trace(L"rewrite \"" + memberPath + L"\"");
      return true;
    case ArchiveEntryResult::Duplicate:
      Error(L"Could not entry \"" + memberPath + L"\"");
      return false;
  }
  return false;
}

uint32_t ArchiveMemberAttributes(uint32_t archiverBits) {
  constexpr uint32_t kKept = fqx::kArcAttributeReadOnly | fqx::kArcAttributeHidden | fqx::kArcAttributeSystem |
                             fqx::kArcAttributeDirectory | fqx::kArcAttributeArchive;
  uint32_t bits = archiverBits & kKept;
  // An encrypted member is kept as this one bit, even though the archiver's encrypted bit itself
  // is not in kKept.
  if (archiverBits & fqx::kArcAttributeEncrypted) bits |= 0x4000;
  return bits;
}

platform::FILETIME DosDateTimeToFileTime(uint16_t date, uint16_t time) {
  platform::SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>((date >> 9) + 1980);
  st.wMonth = static_cast<uint16_t>((date >> 5) & 0xF);
  st.wDay = static_cast<uint16_t>(date & 0x1F);
  st.wHour = static_cast<uint16_t>(time >> 11);
  st.wMinute = static_cast<uint16_t>((time >> 5) & 0x3F);
  // The seconds field counts two-second steps, so a field of 17 gives 34 seconds.
  st.wSecond = static_cast<uint16_t>((time & 0x1F) * 2);
  platform::FILETIME out = 0;
  return platform::SystemTimeToFileTime(st, &out) ? out : 0;
}

void CopyItemTimes(CatalogItem& to, const CatalogItem& from) {
  constexpr uint32_t kTimes = ITEM_PROP_CREATE_TIME | ITEM_PROP_ACCESS_TIME | ITEM_PROP_UPDATE_TIME;
  to.m_createTime = from.GetCreateTime();
  to.m_accessTime = from.GetAccessTime();
  to.m_updateTime = from.GetUpdateTime();
  // Only the three time-presence bits come from `from`; every other property bit of `to` is kept,
  // and the result is narrowed to the field's 16 bits.
  to.m_properties = static_cast<uint16_t>((to.m_properties & ~kTimes) | (from.m_properties & kTimes));
}

void CBrowseArchiveFinalizer::Visit(CatalogItem* item) {
  item->m_catalog = m_catalog;
  // Each item gets a real id from the catalog, replacing the provisionalId that EntryToArchiveDir
  // gave the tree's new items.
  item->m_id = m_catalog->NewItemId();
}

}  // namespace hdx::MakeCatalog
