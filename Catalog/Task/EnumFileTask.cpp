#include "Catalog/Task/EnumFileTask.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <vector>

#include "Catalog/CatalogTraversers.h"
#include "Catalog/Task/FolderLister.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogFilter.h"
#include "Catalog/Task/ScanRoot.h"
#include "Catalog/Task/ShellOrder.h"
#include "Main/LogQueue.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "platform/file_lock.h"
#include "platform/save_temp_files.h"
#include "util/TextCompare.h"

namespace hdx::MakeCatalog {
namespace {

// An entry read from a folder, not yet recorded: it gets its id when the
// walk reaches it.
struct ListedEntry {
  CatalogItemPtr item;  // null: an entry that could not be looked at
  std::string enter;    // a folder to walk: its native path, ending with "/"
  // An entry that could not be looked at: its name, path and errno.
  std::wstring name;
  std::wstring path;
  int error = 0;
};

// One folder on the way down: its entries and the next one to record.
struct FolderLevel {
  CatalogFolder* folder;
  std::vector<ListedEntry> entries;
  size_t next = 0;
};

std::wstring WithSlash(std::wstring path) {
  if (path.empty() || path.back() != L'/') path += L'/';
  return path;
}

void FillItem(CatalogItem& item, std::wstring name, uint32_t attributes, const struct statx& st) {
  item.m_name = std::move(name);
  item.m_attributes = attributes;
  item.m_createTime = platform::CreationTime(st);
  item.m_accessTime = platform::AccessTime(st);
  item.m_updateTime = platform::WriteTime(st);
  // Only a regular file's size is its contents.
  item.m_size = S_ISREG(st.stx_mode) ? st.stx_size : 0;
}

// What the writers of the run's document keep beside it while they work:
// its lock file, held by the tool that scans, and the saves' temporaries.
// Recorded, they would be files that are gone once the save is done.
class DocumentSideFiles {
 public:
  explicit DocumentSideFiles(const std::string& document) {
    if (document.empty()) return;
    const std::string lock = platform::LockFilePath(document);
    const size_t slash = lock.find_last_of('/');
    struct stat folder;
    if (slash == std::string::npos || ::stat(lock.substr(0, slash + 1).c_str(), &folder) != 0) return;
    m_device = folder.st_dev;
    m_inode = folder.st_ino;
    m_lockName = lock.substr(slash + 1);
    // ".NAME.lock": NAME is what a save's temporary keeps of the target.
    m_target = m_lockName.substr(1, m_lockName.size() - 6);
  }

  // Whether the folder `folder` may hold them.
  bool In(const struct statx& folder) const {
    return !m_lockName.empty() && makedev(folder.stx_dev_major, folder.stx_dev_minor) == m_device &&
           folder.stx_ino == m_inode;
  }
  // Whether `name` in that folder is one of them; a new lock file is made
  // whole under a hidden name of its own first.
  bool Named(std::string_view name) const {
    return name == m_lockName || platform::IsSaveTempNameOf(name, m_target) ||
           platform::IsSaveTempNameOf(name, m_lockName);
  }

 private:
  dev_t m_device = 0;
  ino_t m_inode = 0;
  std::string m_lockName;
  std::string m_target;
};

// How the reading of one folder ended.
enum class ReadEnd { kDone, kUnreadable, kCancelled };

// Reads the folders of one walk into items.
class FolderReader {
 public:
  FolderReader(const MakeCatalogContext& context, const CMakeCatalogFilter& filter, const MakeCatalogTask& task)
      : m_filter(filter), m_task(task), m_documentFiles(context.documentPath) {
    m_foldersOnly = context.preset->FilterType == 1;
    m_filterNames = filter.HasNamePatterns();
    // "System Volume Information" is skipped at the root of a fixed drive.
    if (context.drive && context.drive->m_driveType == fqx::DRIVE_FIXED)
      m_driveRoot = platform::EncodeOsName(WithSlash(context.drive->m_root));
  }

  // Appends the entries of the folder at `native` (ending with "/") to
  // `out` in the order the directory lists them, and closes the folder
  // again, so one is open at a time however deep the walk goes. A folder
  // that cannot be opened, read or searched ends kUnreadable with the errno
  // in `error` and what was read of it in `out`. An entry that cannot be
  // looked at in a folder that may be searched (another user's FUSE mount
  // point) is listed without an item.
  ReadEnd Read(const std::string& native, std::vector<ListedEntry>* out, int* error) {
    if (!m_lister.Open(native)) {
      *error = m_lister.Error();
      return ReadEnd::kUnreadable;
    }
    const bool atDriveRoot = !m_driveRoot.empty() && native == m_driveRoot;
    struct statx self;
    const bool besideDocument = m_lister.Stat(".", &self) && m_documentFiles.In(self);
    for (;;) {
      const char* bytes = m_lister.Next();
      if (!bytes) {
        *error = m_lister.Failed() ? m_lister.Error() : 0;
        return *error ? ReadEnd::kUnreadable : ReadEnd::kDone;
      }
      if (m_task.IsCancelled()) return ReadEnd::kCancelled;
      std::wstring name = platform::DecodeOsName(bytes);
      if (atDriveRoot && EqualsAsciiNoCase(name, L"System Volume Information")) continue;
      if (besideDocument && m_documentFiles.Named(bytes)) continue;
      struct statx st;
      if (!m_lister.Stat(bytes, &st)) {
        // An entry gone since the listing is not recorded.
        if (errno == ENOENT) continue;
        const int entryError = errno;
        if (!m_lister.Searchable()) {
          *error = entryError;
          return ReadEnd::kUnreadable;
        }
        ListedEntry entry;
        entry.path = platform::DecodeOsName(native + bytes);
        entry.name = std::move(name);
        entry.error = entryError;
        out->push_back(std::move(entry));
        continue;
      }
      const bool isFolder = S_ISDIR(st.stx_mode);
      if (!isFolder && (m_foldersOnly || (m_filterNames && !m_filter.PassesName(name)))) continue;

      ListedEntry entry;
      entry.item = isFolder ? CatalogItemPtr(std::make_shared<CatalogFolder>()) : std::make_shared<CatalogItem>();
      FillItem(*entry.item, std::move(name), m_lister.Attributes(native, bytes, st), st);
      // A file system mounted below the root is recorded, not entered.
      if (isFolder && m_lister.Enters(st)) entry.enter = native + bytes + '/';
      out->push_back(std::move(entry));
    }
  }

 private:
  const CMakeCatalogFilter& m_filter;
  const MakeCatalogTask& m_task;
  bool m_foldersOnly = false;
  bool m_filterNames = false;
  std::string m_driveRoot;
  DocumentSideFiles m_documentFiles;
  FolderLister m_lister;
};

// A copy of the item's values, digests, comment and records, without
// children; what the views and the last scan kept with the old item is not
// the copy's, only the stored order flag is.
CatalogItemPtr CopyItem(const CatalogItem& item) {
  CatalogItemPtr copy =
      item.IsFolderKind() ? CatalogItemPtr(std::make_shared<CatalogFolder>()) : std::make_shared<CatalogItem>();
  copy->CopyValuesFrom(item);
  copy->m_state &= ITEM_STATE_ORDERED;
  copy->m_thumbImageIndex = 0;
  return copy;
}

}  // namespace

void CopyChildren(const CatalogFolder& from, CatalogFolder* to, Catalog& catalog) {
  struct Frame {
    const CatalogFolder* from;
    CatalogFolder* to;
    size_t next;
  };
  std::vector<Frame> stack{{&from, to, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.from->Children().size()) {
      stack.pop_back();
      continue;
    }
    const CatalogItem& child = *top.from->Children()[top.next++];
    CatalogItemPtr copy = CopyItem(child);
    top.to->AddChild(copy, catalog.NewItemId());
    if (child.IsFolderKind())
      stack.push_back({static_cast<const CatalogFolder*>(&child), static_cast<CatalogFolder*>(copy.get()), 0});
  }
}

EnumFileTask::EnumFileTask() = default;
EnumFileTask::~EnumFileTask() = default;

std::wstring FolderNotListedLine(const std::wstring& path) {
  return fqx::FormatString(L"error: フォルダを読み取れませんでした (%s)", path.c_str());
}

std::wstring FolderKeptLine(const std::wstring& path) {
  return fqx::FormatString(L"error: フォルダを読み取れませんでした。前回の内容を残します (%s)", path.c_str());
}

std::wstring EntryNotLookedAtLine(const std::wstring& path, int error) {
  return fqx::FormatString(L"error: 項目を調べられませんでした [%s] (%s)",
                           fqx::FormatSystemMessage(static_cast<unsigned>(error)).c_str(), path.c_str());
}

std::wstring EntryKeptLine(const std::wstring& path) {
  return fqx::FormatString(L"error: 項目を調べられませんでした。前回の内容を残します (%s)", path.c_str());
}

std::wstring BadPatternText(const std::wstring& pattern) {
  return fqx::FormatString(L"フィルタのパターンが正しくありません (%s)", pattern.c_str());
}

int EnumFileTask::Run() {
  if (!m_context || !m_context->catalog || !m_context->preset || !m_context->catalog->GetRootFolder()) return -1;
  m_filter = std::make_shared<CMakeCatalogFilter>();
  // A pattern that cannot be compiled would silently change what is
  // recorded; the run stops before anything is walked.
  if (!m_filter->Setup(*m_context->preset)) {
    const std::wstring reason = BadPatternText(m_filter->FailedPattern());
    QueueLogLine(L"error: " + reason);
    FlushLog();
    return Fail(reason);
  }
  if (Walk() != 0) return -1;
  CatalogFolder* root = m_context->catalog->GetRootFolder().get();
  m_filter->Walk(root);
  RemoveExcludedItems(root);
  if (m_context->preset->OptionOrderIndex) RecordShellOrder(root, m_context->rootPath);
  return 0;
}

int EnumFileTask::Walk() {
  MakeCatalogContext& context = *m_context;
  Catalog& catalog = *context.catalog;
  // Items get their ids in the order of a depth-first walk: a folder, then
  // everything below it, then its next sibling.
  FolderReader reader(context, *m_filter, *this);
  std::vector<FolderLevel> levels;
  levels.push_back({catalog.GetRootFolder().get(), {}});
  const std::wstring rootPath = WithSlash(context.rootPath);
  int error = 0;
  // A root that could not be read would make an empty catalog, or replace
  // a re-scanned one with nothing: the run fails, and a re-scan's previous
  // tree is put back.
  if (!NoteRootIdentity(&context)) return FailForRoot(errno);
  const ReadEnd rootEnd = reader.Read(platform::EncodeOsName(rootPath), &levels.back().entries, &error);
  if (rootEnd == ReadEnd::kCancelled) return -1;
  if (rootEnd == ReadEnd::kUnreadable) return FailForRoot(error);
  while (!levels.empty()) {
    FolderLevel& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    if (IsCancelled()) return -1;
    ListedEntry entry = std::move(level.entries[level.next++]);
    if (!entry.item) {
      KeepEntry(level.folder, entry.name, entry.path, entry.error);
      continue;
    }
    level.folder->AddChild(entry.item, catalog.NewItemId());
    if (!entry.item->IsFolderKind()) {
      context.fileCount.fetch_add(1, std::memory_order_relaxed);
      ReportProgress();
      continue;
    }
    context.folderCount.fetch_add(1, std::memory_order_relaxed);
    if (entry.enter.empty()) continue;
    FolderLevel sub{static_cast<CatalogFolder*>(entry.item.get()), {}};
    const ReadEnd end = reader.Read(entry.enter, &sub.entries, &error);
    if (end == ReadEnd::kCancelled) return -1;
    if (end == ReadEnd::kUnreadable) {
      // Every folder is out of reach once the root is renamed or removed.
      if (const int rootError = RootError(context)) return FailForRoot(rootError);
      const std::wstring path = platform::DecodeOsName(entry.enter);
      if (KeepPrevious(sub.folder)) {
        QueueLogLine(FolderKeptLine(path));
        ++context.unread.keptFolders;
        continue;
      }
      QueueLogLine(FolderNotListedLine(path));
      ++context.unread.folders;
    }
    levels.push_back(std::move(sub));
  }
  return 0;
}

bool EnumFileTask::KeepsPrevious() const { return m_context->update && m_context->oldRoot; }

void EnumFileTask::KeepEntry(CatalogFolder* folder, const std::wstring& name, const std::wstring& path, int error) {
  const CatalogItem* old = nullptr;
  if (KeepsPrevious()) {
    CatalogItem* oldFolder = folder == m_context->catalog->GetRootFolder().get()
                                 ? m_context->oldRoot.get()
                                 : FindCorrespondingItem(m_context->oldRoot.get(), folder);
    if (oldFolder && oldFolder->m_kind == ITEM_KIND_FOLDER)
      for (const CatalogItemPtr& child : static_cast<CatalogFolder*>(oldFolder)->Children())
        if (child->GetName() == name) {
          old = child.get();
          break;
        }
  }
  if (!old) {
    // Left out, as a first scan leaves it out.
    QueueLogLine(EntryNotLookedAtLine(path, error));
    ++m_context->unread.entries;
    return;
  }
  Catalog& catalog = *m_context->catalog;
  CatalogItemPtr copy = CopyItem(*old);
  copy->m_state |= ITEM_STATE_CARRIED_OVER;
  folder->AddChild(copy, catalog.NewItemId());
  if (old->IsFolderKind())
    CopyChildren(static_cast<const CatalogFolder&>(*old), static_cast<CatalogFolder*>(copy.get()), catalog);
  QueueLogLine(EntryKeptLine(path));
  ++m_context->unread.keptEntries;
}

bool EnumFileTask::KeepPrevious(CatalogFolder* folder) {
  if (!KeepsPrevious()) return false;
  const CatalogItem* old = FindCorrespondingItem(m_context->oldRoot.get(), folder);
  if (!old || old->m_kind != ITEM_KIND_FOLDER) return false;
  CopyChildren(static_cast<const CatalogFolder&>(*old), folder, *m_context->catalog);
  folder->m_state |= ITEM_STATE_CARRIED_OVER | (old->m_state & ITEM_STATE_ORDERED);
  return true;
}

void RemoveExcludedItems(CatalogFolder* root) {
  if (!root) return;
  std::vector<CatalogFolder*> folders{root};
  while (!folders.empty()) {
    CatalogFolder* folder = folders.back();
    folders.pop_back();
    std::vector<CatalogItemPtr>& children = folder->MutableChildren();
    std::erase_if(children, [](const CatalogItemPtr& child) { return (child->m_state & ITEM_STATE_EXCLUDED) != 0; });
    for (const CatalogItemPtr& child : children)
      if (child->IsFolderKind()) folders.push_back(static_cast<CatalogFolder*>(child.get()));
  }
}

void RecordShellOrder(CatalogFolder* root, const std::wstring& rootPath) {
  if (!root) return;
  struct Pending {
    CatalogFolder* folder;
    std::wstring path;
  };
  std::vector<Pending> folders{{root, WithSlash(rootPath)}};
  while (!folders.empty()) {
    Pending current = std::move(folders.back());
    folders.pop_back();
    GetItemOrderOnWindows(current.path, current.folder);
    for (const CatalogItemPtr& child : current.folder->Children())
      if (child->m_kind == ITEM_KIND_FOLDER)
        folders.push_back({static_cast<CatalogFolder*>(child.get()), current.path + child->m_name + L'/'});
  }
}

}  // namespace hdx::MakeCatalog
