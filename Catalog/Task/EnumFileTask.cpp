#include "Catalog/Task/EnumFileTask.h"

#include <sys/stat.h>

#include <vector>

#include "Catalog/Task/FolderLister.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogFilter.h"
#include "Catalog/Task/ShellOrder.h"
#include "Main/LogQueue.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "util/TextCompare.h"

namespace hdx::MakeCatalog {
namespace {

// An entry read from a folder, not yet recorded: it gets its id when the
// walk reaches it.
struct ListedEntry {
  CatalogItemPtr item;
  std::string enter;  // a folder to walk: its native path, ending with "/"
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

// Reads the folders of one walk into items.
class FolderReader {
 public:
  FolderReader(const MakeCatalogContext& context, const CMakeCatalogFilter& filter, const MakeCatalogTask& task)
      : m_filter(filter), m_task(task) {
    m_foldersOnly = context.preset->FilterType == 1;
    m_filterNames = filter.HasNamePatterns();
    // "System Volume Information" is skipped at the root of a fixed drive.
    if (context.drive && context.drive->m_driveType == fqx::DRIVE_FIXED)
      m_driveRoot = platform::EncodeOsName(WithSlash(context.drive->m_root));
  }

  // Appends the entries of the folder at `native` (ending with "/") to
  // `out` in the order the directory lists them, and closes the folder
  // again, so one is open at a time however deep the walk goes. A folder
  // that cannot be read is named in the log panel and gives what was read
  // of it. -1 when the run is cancelled.
  int Read(const std::string& native, std::vector<ListedEntry>* out) {
    if (!m_lister.Open(native)) {
      QueueLogLine(FolderNotListedLine(platform::DecodeOsName(native)));
      return 0;
    }
    const bool atDriveRoot = !m_driveRoot.empty() && native == m_driveRoot;
    for (;;) {
      const char* bytes = m_lister.Next();
      if (!bytes) {
        if (m_lister.Failed()) QueueLogLine(FolderNotListedLine(platform::DecodeOsName(native)));
        return 0;
      }
      if (m_task.IsCancelled()) return -1;
      std::wstring name = platform::DecodeOsName(bytes);
      if (atDriveRoot && EqualsAsciiNoCase(name, L"System Volume Information")) continue;
      struct statx st;
      // An entry gone since the listing is not recorded.
      if (!m_lister.Stat(bytes, &st)) continue;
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
  FolderLister m_lister;
};

}  // namespace

EnumFileTask::EnumFileTask() = default;
EnumFileTask::~EnumFileTask() = default;

std::wstring FolderNotListedLine(const std::wstring& path) {
  return fqx::FormatString(L"error: フォルダを読み取れませんでした (%s)", path.c_str());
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
  if (reader.Read(platform::EncodeOsName(WithSlash(context.rootPath)), &levels.back().entries) != 0) return -1;
  while (!levels.empty()) {
    FolderLevel& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    if (IsCancelled()) return -1;
    ListedEntry entry = std::move(level.entries[level.next++]);
    level.folder->AddChild(entry.item, catalog.NewItemId());
    if (!entry.item->IsFolderKind()) {
      context.fileCount.fetch_add(1, std::memory_order_relaxed);
      ReportProgress();
      continue;
    }
    context.folderCount.fetch_add(1, std::memory_order_relaxed);
    if (entry.enter.empty()) continue;
    FolderLevel sub{static_cast<CatalogFolder*>(entry.item.get()), {}};
    if (reader.Read(entry.enter, &sub.entries) != 0) return -1;
    levels.push_back(std::move(sub));
  }
  return 0;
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
