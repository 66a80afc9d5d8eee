#include "Catalog/Task/EnumFileTask.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Catalog/Task/FolderLister.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogFilter.h"
#include "Catalog/Task/OrderedWorkPool.h"
#include "Catalog/Task/ShellOrder.h"
#include "Main/LogHold.h"
#include "Main/LogQueue.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/thread/fqx_mfc_thread.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "util/TextCompare.h"

namespace hdx::MakeCatalog {
namespace {

struct FolderListing;
using FolderListingPtr = std::shared_ptr<FolderListing>;

// An entry read from a folder, not yet recorded. The walk makes its item
// and gives it its id when it comes to it, so the items are made on one
// thread, in the walk's order, however many read folders.
struct ListedEntry {
  std::wstring name;
  uint32_t attributes = 0;
  bool isFolder = false;
  platform::FILETIME createTime = 0;
  platform::FILETIME accessTime = 0;
  platform::FILETIME updateTime = 0;
  uint64_t size = 0;
  FolderListingPtr below;  // a folder to walk: its listing, read or not yet
};

// What one folder holds, read by the walk's thread or ahead of the walk by
// a helper: its entries, and the log lines the reading made, which the walk
// gives out when it comes to the folder.
struct FolderListing {
  enum class State { kQueued, kReading, kDone };
  explicit FolderListing(std::string path) : native(std::move(path)) {}
  std::string native;  // ends with "/"
  std::vector<ListedEntry> entries;
  HeldLogLines lines;
  int result = 0;                // -1: the run was cancelled while it was read
  bool noMemory = false;         // a helper ran out of memory reading it
  State state = State::kQueued;  // guarded by the prefetch's lock
};

// One folder on the way down: its entries and the next one to record.
struct FolderLevel {
  CatalogFolder* folder;
  FolderListingPtr listing;
  size_t next = 0;
};

// Folders read at once at most, the walk's thread among them: statx
// scales over a few threads, not over every core.
constexpr size_t kMostHelpers = 4;
// Entries listed ahead of the walk at most, so a volume of many files is
// not held twice over, as listings and as items.
constexpr size_t kMostAhead = 1 << 16;

std::wstring WithSlash(std::wstring path) {
  if (path.empty() || path.back() != L'/') path += L'/';
  return path;
}

CatalogItemPtr MakeItem(ListedEntry& entry) {
  CatalogItemPtr item =
      entry.isFolder ? CatalogItemPtr(std::make_shared<CatalogFolder>()) : std::make_shared<CatalogItem>();
  item->m_name = std::move(entry.name);
  item->m_attributes = entry.attributes;
  item->m_createTime = entry.createTime;
  item->m_accessTime = entry.accessTime;
  item->m_updateTime = entry.updateTime;
  item->m_size = entry.size;
  return item;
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
      entry.name = std::move(name);
      entry.attributes = m_lister.Attributes(native, bytes, st);
      entry.isFolder = isFolder;
      entry.createTime = platform::CreationTime(st);
      entry.accessTime = platform::AccessTime(st);
      entry.updateTime = platform::WriteTime(st);
      // Only a regular file's size is its contents.
      entry.size = S_ISREG(st.stx_mode) ? st.stx_size : 0;
      // A file system mounted below the root is recorded, not entered.
      if (isFolder && m_lister.Enters(st)) entry.below = std::make_shared<FolderListing>(native + bytes + '/');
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

// Reads `listing` with `reader`, its log lines held in it.
void ReadListing(FolderReader& reader, FolderListing& listing) {
  ScopedLogHold hold(&listing.lines);
  listing.result = reader.Read(listing.native, &listing.entries);
}

// Lists folders ahead of the walk on helper threads: the walk, a depth-first
// one, spends most of its time waiting for statx, folder after folder. Each
// listing read queues the folders below it, the first of them on top, and
// helpers take the top first, so they stay just ahead of the walk. The walk
// takes each listing when it comes to it, reading it itself when no helper
// has begun it. Only folders are read ahead: the items, their ids and the
// counters are made by the walk, in its order, as without helpers.
//
// Made, used and destroyed by the walk's thread; the destructor stops the
// helpers, which leave a listing they began once the run is cancelled.
class FolderPrefetch {
 public:
  FolderPrefetch(size_t helpers, const MakeCatalogContext& context, const CMakeCatalogFilter& filter,
                 const MakeCatalogTask& task) {
    for (size_t i = 0; i < helpers; ++i) {
      auto helper = std::make_unique<Helper>(this, context, filter, task);
      if (!helper->Start()) break;
      m_helpers.push_back(std::move(helper));
    }
  }
  ~FolderPrefetch() {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_stop = true;
      m_queue.clear();
    }
    m_changed.notify_all();
    for (auto& helper : m_helpers) helper->Wait();
  }
  FolderPrefetch(const FolderPrefetch&) = delete;
  FolderPrefetch& operator=(const FolderPrefetch&) = delete;

  // The walk's thread: `listing` read, by a helper or with `reader` now.
  void Take(FolderListing& listing, FolderReader& reader) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (listing.state == FolderListing::State::kQueued) {
      listing.state = FolderListing::State::kReading;
      hold.unlock();
      ReadListing(reader, listing);
      QueueBelow(listing);
      hold.lock();
      listing.state = FolderListing::State::kDone;
      m_ahead += listing.entries.size();
      return;
    }
    m_changed.wait(hold, [&] { return listing.state == FolderListing::State::kDone; });
    if (listing.noMemory) throw std::bad_alloc();
  }

  // The walk's thread: `count` entries of a listing are recorded, and no
  // longer count against the read-ahead.
  void Taken(size_t count) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      wake = m_ahead >= kMostAhead;
      m_ahead -= std::min(count, m_ahead);
      wake = wake && m_ahead < kMostAhead;
    }
    if (wake) m_changed.notify_all();
  }

 private:
  class Helper : public fqx::FqxMfcThread {
   public:
    Helper(FolderPrefetch* owner, const MakeCatalogContext& context, const CMakeCatalogFilter& filter,
           const MakeCatalogTask& task)
        : m_owner(owner), m_reader(context, filter, task) {}
    uint32_t Run() override {
      m_owner->Serve(m_reader);
      return 0;
    }

   private:
    FolderPrefetch* m_owner;
    FolderReader m_reader;
  };

  // The folders below a listing just read, for the helpers to read next.
  void QueueBelow(const FolderListing& listing) {
    if (m_helpers.empty() || listing.result != 0) return;
    bool queued = false;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_stop) return;
      for (auto entry = listing.entries.rbegin(); entry != listing.entries.rend(); ++entry)
        if (entry->below) {
          m_queue.push_back(entry->below);
          queued = true;
        }
    }
    if (queued) m_changed.notify_all();
  }

  void Serve(FolderReader& reader) {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
      m_changed.wait(hold, [&] { return m_stop || (!m_queue.empty() && m_ahead < kMostAhead); });
      if (m_stop) return;
      FolderListingPtr listing = std::move(m_queue.back());
      m_queue.pop_back();
      // The walk may have come to it first.
      if (listing->state != FolderListing::State::kQueued) continue;
      listing->state = FolderListing::State::kReading;
      hold.unlock();
      try {
        ReadListing(reader, *listing);
        QueueBelow(*listing);
      } catch (const std::bad_alloc&) {
        // The walk fails the run when it comes to this folder.
        listing->entries.clear();
        listing->noMemory = true;
      }
      hold.lock();
      listing->state = FolderListing::State::kDone;
      m_ahead += listing->entries.size();
      m_changed.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_changed;      // a listing is done, one is queued, or the helpers stop
  std::vector<FolderListingPtr> m_queue;  // guarded by m_lock; the top is read first
  size_t m_ahead = 0;                     // guarded by m_lock; entries listed, not yet recorded
  bool m_stop = false;                    // guarded by m_lock
  std::vector<std::unique_ptr<Helper>> m_helpers;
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
  // Name patterns are matched on the walk's thread only.
  const size_t cores = context.workers ? context.workers : DefaultWorkerCount();
  FolderPrefetch prefetch(m_filter->HasNamePatterns() ? 0 : std::min<size_t>(cores, kMostHelpers) - 1, context,
                          *m_filter, *this);
  // Takes the listing of a folder the walk comes to, with its log lines.
  auto take = [&](FolderListing& listing) {
    prefetch.Take(listing, reader);
    for (const HeldLogLine& line : listing.lines) WriteHeldLine(line);
    listing.lines.clear();
    return listing.result;
  };
  std::vector<FolderLevel> levels;
  levels.push_back({catalog.GetRootFolder().get(),
                    std::make_shared<FolderListing>(platform::EncodeOsName(WithSlash(context.rootPath)))});
  if (take(*levels.back().listing) != 0) return -1;
  while (!levels.empty()) {
    FolderLevel& level = levels.back();
    if (level.next == level.listing->entries.size()) {
      prefetch.Taken(level.listing->entries.size());
      levels.pop_back();
      continue;
    }
    if (IsCancelled()) return -1;
    ListedEntry& entry = level.listing->entries[level.next++];
    const CatalogItemPtr item = MakeItem(entry);
    level.folder->AddChild(item, catalog.NewItemId());
    if (!entry.isFolder) {
      context.fileCount.fetch_add(1, std::memory_order_relaxed);
      ReportProgress();
      continue;
    }
    context.folderCount.fetch_add(1, std::memory_order_relaxed);
    if (!entry.below) continue;
    if (take(*entry.below) != 0) return -1;
    FolderListingPtr below = std::move(entry.below);
    levels.push_back({static_cast<CatalogFolder*>(item.get()), std::move(below)});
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
