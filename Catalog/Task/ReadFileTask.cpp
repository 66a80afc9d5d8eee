#include "Catalog/Task/ReadFileTask.h"

#include <deque>
#include <memory>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogTraversers.h"
#include "Catalog/CorrespondingItemIndex.h"
#include "Catalog/Task/CalcHashModule.h"
#include "Catalog/Task/CreateThumbModule.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/OrderedWorkPool.h"
#include "Catalog/Task/ReadExifModule.h"
#include "Catalog/Task/ReadFileItem.h"
#include "Catalog/Task/ReadFileLog.h"
#include "Catalog/Task/ReadMp3TagModule.h"
#include "Catalog/Task/ReadVideoCodecModule.h"
#include "Catalog/Task/ReadWorkers.h"
#include "Catalog/Task/ScanRoot.h"
#include "Main/LogHold.h"
#include "Main/MakeCatalogPreset.h"
#include "Main/TextLog.h"
#include "Thumb/ThumbDB.h"
#include "libfqx/arc/fqx_arc_mgr.h"

namespace hdx::MakeCatalog {

// One child of the walk on its way from the walk through a worker to the
// tree. A folder has no copy: it is only a place in the order.
struct ReadEntry {
  CatalogItemPtr item;
  CatalogItemPtr copy;
  std::wstring shownPath;  // the current path the dialog shows
  bool counted = false;    // outside archives: counts for the percent
  bool unread = false;     // a module could not read it
  bool kept = false;       // ... and it is unchanged: it keeps what was read of it before
  HeldLogLines lines;
  std::vector<ProgressMark> marks;
  std::vector<std::vector<uint8_t>> thumbs;
  // Archives whose last member this is: their paths go once it is applied.
  std::vector<CatalogFolder*> clearAfter;
};

namespace {

// No file of a removable volume stays open once the task is over.
class ReleaseReadersAtEnd {
 public:
  explicit ReleaseReadersAtEnd(fqx::FqxArcMgr* arcMgr) : m_arcMgr(arcMgr) {}
  ~ReleaseReadersAtEnd() {
    if (m_arcMgr) m_arcMgr->ReleaseExtractReaders();
  }
  ReleaseReadersAtEnd(const ReleaseReadersAtEnd&) = delete;
  ReleaseReadersAtEnd& operator=(const ReleaseReadersAtEnd&) = delete;

 private:
  fqx::FqxArcMgr* m_arcMgr;
};

// Files handed out ahead of the one applied last, per worker: enough to
// keep every worker busy while a slow file (or an archive, which waits for
// its members) holds up the order.
constexpr size_t kInFlightPerWorker = 64;

// Members of an archive go to one worker in runs of consecutive members, so
// the reader that worker keeps open goes through the archive once, instead
// of every worker reading it from the start. A run ends at this many files
// or bytes, so a large archive still spreads over the workers.
constexpr size_t kRunFiles = 32;
constexpr uint64_t kRunBytes = 8 << 20;

// A copy of the item's values for the modules to fill on a worker. It points
// at the item's parent, so it finds its archive and its path in the tree,
// but no folder lists it.
CatalogItemPtr MakeReadCopy(const CatalogItem& item, const std::wstring& localPath) {
  CatalogItemPtr copy = item.IsFolderKind() ? CatalogItemPtr(std::make_shared<CatalogFolder>())
                                            : std::make_shared<CatalogItem>();
  copy->CopyValuesFrom(item);
  copy->m_parent = item.m_parent;
  copy->m_catalog = item.m_catalog;
  copy->m_id = item.m_id;
  if (!localPath.empty()) copy->SetLocalPath(localPath);
  return copy;
}

// The thumbnails the worker kept go into the store now, in item order, and
// the file's record gets their offsets in place of the indexes.
void AppendHeldThumbs(ReadEntry& entry, CThumbDB* store) {
  auto record = std::dynamic_pointer_cast<CatalogExtensionThumb>(entry.copy->FindExtension(L"Thumbnail"));
  if (!record || !store) return;
  std::vector<uint32_t> offsets;
  for (uint32_t held : record->m_offsets)
    if (held >= entry.thumbs.size() || !store->AppendThumbBytes(entry.thumbs[held], entry.shownPath, offsets)) break;
  if (offsets.empty())
    entry.copy->RemoveExtensions(L"Thumbnail");
  else
    record->m_offsets = std::move(offsets);
}

// How many entries after the first (an archive) lie inside it: in walk
// order they follow it without a gap.
size_t MembersOnTheirWay(const std::deque<ReadEntry>& entries) {
  const CatalogItem* archive = entries.front().item.get();
  size_t count = 0;
  for (size_t i = 1; i < entries.size(); ++i, ++count) {
    const CatalogFolder* parent = entries[i].item->m_parent;
    while (parent && parent != archive) parent = parent->m_parent;
    if (!parent) break;
  }
  return count;
}

}  // namespace

ReadFileTask::ReadFileTask() = default;
ReadFileTask::~ReadFileTask() = default;

std::vector<ReadFileModulePtr> ReadFileTask::BuildModules(const MakeCatalogContext& context) {
  std::vector<ReadFileModulePtr> modules;
  if (!context.preset) return modules;
  const MakeCatalogPreset& preset = *context.preset;
  // Digests come first: in update mode the later modules ask whether a file
  // is unchanged, and that compares the new digests with the old.
  if (preset.HashCRC32 || preset.HashMD5 || preset.HashSHA1 || preset.HashSHA2_256 || preset.HashSHA2_512)
    modules.push_back(std::make_shared<CalcHashModule>());
  if (preset.OptionMp3Tag) modules.push_back(std::make_shared<ReadMp3TagModule>(context.programFolder));
  if (preset.OptionExif) modules.push_back(std::make_shared<ReadExifModule>());
  if (preset.OptionVideoCodec) modules.push_back(std::make_shared<ReadVideoCodecModule>(context.programFolder));
  if (preset.ThumbImage || preset.ThumbVideo)
    modules.push_back(std::make_shared<CreateThumbModule>(context.thumbStore, context.framepickPath));
  return modules;
}

int ReadFileTask::Run() {
  if (!m_built && m_context && m_context->preset) {
    m_modules = BuildModules(*m_context);
    m_built = true;
  }
  if (!m_context || !m_context->catalog || !m_context->catalog->GetRootFolder()) return -1;
  if (m_modules.empty()) return 0;
  m_filesRead = 0;
  ReleaseReadersAtEnd release(m_context->arcMgr);
  ReadFileLog log(GetTextLog().GetPath());
  // Every file of a re-scan looks for itself in the previous tree: indexed
  // once, so a folder of many files is not searched once per file.
  std::unique_ptr<CorrespondingItemIndex> oldItems;
  if (m_context->update && m_context->oldRoot)
    oldItems = std::make_unique<CorrespondingItemIndex>(m_context->oldRoot.get());

  ReadWorkers workers(m_modules, m_context->workers ? m_context->workers : DefaultWorkerCount(),
                      m_context->extractFolder, m_context->arcMgr);
  // Declared after what its jobs use, so it ends before them.
  std::deque<ReadEntry> entries;
  OrderedWorkPool pool(workers.Count(), workers.Count() * kInFlightPerWorker);

  // Scan-time paths are made as the walk goes; a file's copy holds its own,
  // an archive holds its path while its members are read.
  struct Frame {
    CatalogFolder* folder;
    size_t next;
    std::wstring path;  // ends with "/"; empty inside an archive
  };
  std::wstring rootPath = m_context->rootPath;
  if (rootPath.empty() || rootPath.back() != L'/') rootPath += L'/';
  std::vector<Frame> stack;
  stack.push_back({m_context->catalog->GetRootFolder().get(), 0, rootPath});
  CorrespondingItemIndex* const index = oldItems.get();
  const size_t window = workers.Count() * kInFlightPerWorker;
  // Entries inside one archive not yet handed out, in walk order.
  std::vector<ReadEntry*> run;
  const CatalogFolder* runArchive = nullptr;
  int rootError = 0;
  size_t runFiles = 0;
  uint64_t runBytes = 0;
  auto submitRun = [&] {
    if (run.empty()) return;
    const size_t count = run.size();
    pool.Submit([this, members = std::move(run), &workers, index](size_t worker) {
      for (ReadEntry* member : members)
        if (member->copy) ReadOnWorker(*member, workers[worker], index);
    });
    // The run's job stands first: the rest are done when it is.
    for (size_t i = 1; i < count; ++i) pool.Submit(nullptr);
    run.clear();
    runArchive = nullptr;
    runFiles = 0;
    runBytes = 0;
  };
  for (;;) {
    while (pool.Pending() + run.size() < window && !stack.empty() && !IsCancelled()) {
      Frame& top = stack.back();
      if (top.next >= top.folder->Children().size()) {
        // Its members may still be on their way: the last one clears it.
        if (top.folder->m_kind == ITEM_KIND_ARCHIVE) {
          if (entries.empty())
            top.folder->ClearLocalPath();
          else
            entries.back().clearAfter.push_back(top.folder);
        }
        stack.pop_back();
        continue;
      }
      const CatalogItemPtr item = top.folder->Children()[top.next++];
      const std::wstring path = top.path.empty() ? std::wstring() : top.path + item->m_name;
      ReadEntry& entry = entries.emplace_back();
      entry.item = item;
      const CatalogFolder* archive = GetArchiveFolder(item.get());
      if (archive != runArchive || runFiles >= kRunFiles || runBytes >= kRunBytes) submitRun();
      if (archive) {
        run.push_back(&entry);
        runArchive = archive;
      }
      // What a re-scan kept of what it could not read is neither read nor
      // entered.
      const bool kept = (item->m_state & ITEM_STATE_CARRIED_OVER) != 0;
      if (item->m_kind == ITEM_KIND_FOLDER || kept) {
        if (item->m_kind == ITEM_KIND_FOLDER && !kept)
          stack.push_back({static_cast<CatalogFolder*>(item.get()), 0, path.empty() ? path : path + L'/'});
        if (!archive) pool.Submit(nullptr);
        continue;
      }
      entry.counted = archive == nullptr;
      entry.shownPath = archive ? archive->GetLocalPath() + L"/" + item->m_name : path;
      entry.copy = MakeReadCopy(*item, path);
      if (item->m_kind == ITEM_KIND_ARCHIVE) {
        // Its members are read at the archive's path, beside the archive's
        // own read: applying its results waits for them (see below).
        if (!path.empty()) item->SetLocalPath(path);
        stack.push_back({static_cast<CatalogFolder*>(item.get()), 0, std::wstring()});
      }
      if (archive) {
        ++runFiles;
        runBytes += item->m_size;
        continue;
      }
      pool.Submit([this, &entry, &workers, index](size_t worker) { ReadOnWorker(entry, workers[worker], index); });
    }
    // A run grows while the walk stays in its archive; it is handed out
    // before anything waits for it: when it holds the oldest entry, when its
    // archive is to be applied, or when the walk is over.
    if (!run.empty() && !IsCancelled() &&
        (pool.Pending() == 0 || stack.empty() || entries.front().item.get() == runArchive))
      submitRun();
    if (IsCancelled() || !pool.WaitOldest() || IsCancelled()) break;
    ReadEntry& done = entries.front();
    // Its members on their way read the archive item (its path, name and
    // kind), which applying writes: they finish first. They follow it in
    // the order, so this waits for little.
    if (done.item->m_kind == ITEM_KIND_ARCHIVE) pool.WaitOldest(1 + MembersOnTheirWay(entries));
    Apply(done, workers, log);
    const bool unread = done.unread;
    entries.pop_front();
    pool.PopOldest();
    // Every file is out of reach once the root is renamed or removed: the
    // run fails rather than keep files without what was read of them.
    if (unread && (rootError = RootError(*m_context)) != 0) break;
  }
  // After a cancel the files on their way are dropped whole.
  pool.DropAll();
  for (const ReadEntry& entry : entries)
    for (CatalogFolder* archive : entry.clearAfter) archive->ClearLocalPath();
  for (const Frame& frame : stack)
    if (frame.folder->m_kind == ITEM_KIND_ARCHIVE) frame.folder->ClearLocalPath();
  if (rootError) return FailForRoot(rootError);
  return IsCancelled() ? -1 : 0;
}

void ReadFileTask::ReadOnWorker(ReadEntry& entry, ReadWorker& worker, CorrespondingItemIndex* oldItems) {
  if (IsCancelled()) return;
  ScopedLogHold hold(&entry.lines);
  worker.file.marks = &entry.marks;
  {
    // The file item goes before the results are handed back: an extracted
    // copy is deleted on the worker that made it.
    ReadFileItem file(entry.copy, this, m_context, oldItems, &worker.file);
    for (size_t module = 0; module < worker.chain.size(); ++module) {
      worker.file.module = module;
      worker.chain[module]->Run(&file);
    }
    entry.unread = file.ReadFailed();
    entry.kept = entry.unread && file.NeedsRead() == 0 && file.GetOldItem() &&
                 SameSizeAndTimeAsCatalogued(*entry.copy, *file.GetOldItem());
  }
  worker.file.marks = nullptr;
  if (worker.thumbs) entry.thumbs = worker.thumbs->TakeHeldRecords();
}

void ReadFileTask::Apply(ReadEntry& entry, ReadWorkers& workers, ReadFileLog& log) {
  if (!entry.copy) {
    ReportProgress();
    return;
  }
  if (entry.counted) {
    ++m_filesRead;
    SetPercent(m_filesRead, m_context->fileCount.load());
  }
  // An archive that could not be opened was counted as one.
  if (entry.unread && !m_context->unopenedArchives.count(entry.item->m_id))
    ++(entry.kept ? m_context->unread.keptFiles : m_context->unread.files);
  SetCurrentPath(entry.shownPath);
  // The file's lines and progress reports in the order its modules made them.
  size_t mark = 0;
  for (size_t line = 0; line <= entry.lines.size(); ++line) {
    for (; mark < entry.marks.size() && entry.marks[mark].heldLines == line; ++mark) {
      if (m_context->showDetail) SetStepLabel(workers.Label(entry.marks[mark].module));
      ReportProgress(m_context->showDetail);
    }
    if (line >= entry.lines.size()) break;
    // The text log's lines go the way of the file's own line, so they keep
    // their order among them.
    if (entry.lines[line].sink == HeldLogLine::Sink::Text)
      log.AddLine(entry.lines[line].text);
    else
      WriteHeldLine(entry.lines[line]);
  }
  if (!entry.thumbs.empty()) AppendHeldThumbs(entry, workers.ThumbStore());
  CatalogItem& item = *entry.item;
  item.CopyValuesFrom(*entry.copy);
  if (item.m_kind != ITEM_KIND_ARCHIVE) item.ClearLocalPath();
  log.AddLine(L"ReadFile: " + entry.shownPath);
  SetStepLabel(L"");
  for (CatalogFolder* archive : entry.clearAfter) archive->ClearLocalPath();
  ReportProgress();
}

}  // namespace hdx::MakeCatalog
