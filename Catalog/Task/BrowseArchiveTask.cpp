#include "Catalog/Task/BrowseArchiveTask.h"

#include <algorithm>
#include <deque>
#include <new>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogTraversers.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/ArchiveEntries.h"
#include "Catalog/Task/EnumFileTask.h"
#include "Catalog/Task/LongPath.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogFilter.h"
#include "Catalog/Task/OrderedWorkPool.h"
#include "Catalog/Task/ScanRoot.h"
#include "Main/LibraryLog.h"
#include "Main/LogHold.h"
#include "Main/LogQueue.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "util/NoMemoryText.h"

namespace hdx::MakeCatalog {
namespace {

// Archives handed out ahead of the one applied last, per worker.
constexpr size_t kListingsPerWorker = 4;
// Entries of the walk on their way at most, archives or not: the files
// between two archives cost a place in the order only, and must not keep
// the workers from the next archive.
constexpr size_t kMostOnTheirWay = 1 << 14;

// A listed member as an item: its path is its name until it is placed.
CatalogItemPtr MakeMemberItem(const fqx::INDIVIDUALINFO& info, uint32_t archiverBits, std::wstring path) {
  const bool folder = (archiverBits & fqx::kArcAttributeDirectory) != 0;
  CatalogItemPtr item = folder ? CatalogItemPtr(std::make_shared<CatalogFolder>()) : std::make_shared<CatalogItem>();
  item->m_name = std::move(path);
  item->m_attributes = ArchiveMemberAttributes(archiverBits);
  // Local wall time as the archive lists it, no zone change. The archive
  // gives no access time, and a member without a time has none.
  platform::FILETIME time = info.date ? DosDateTimeToFileTime(info.date, info.time) : info.localWriteTime;
  item->m_createTime = item->m_updateTime = time;
  item->m_accessTime = 0;
  item->m_properties &= ~ITEM_PROP_ACCESS_TIME;
  if (!time) item->m_properties &= ~(ITEM_PROP_CREATE_TIME | ITEM_PROP_UPDATE_TIME);
  item->m_size = folder ? 0 : info.originalSize;
  item->AddExtension(std::make_shared<CatalogExtensionArchiveName>(info.fileName));
  return item;
}

// The folder an archive file becomes: the file's values, not its comment.
CatalogFolderPtr MakeArchiveFolder(const CatalogItem& file) {
  auto folder = std::make_shared<CatalogFolder>();
  folder->m_kind = ITEM_KIND_ARCHIVE;
  folder->m_name = file.GetName();
  folder->m_attributes = file.GetAttributes();
  CopyItemTimes(*folder, file);
  folder->m_size = file.GetSize();
  return folder;
}

// Every digest below `archive`: a member's old digest may not be its
// content's any more once the archive changed.
void ForgetDigests(CatalogFolder& archive) {
  std::vector<CatalogFolder*> folders{&archive};
  while (!folders.empty()) {
    CatalogFolder* folder = folders.back();
    folders.pop_back();
    for (const CatalogItemPtr& child : folder->Children()) {
      for (DigestKind kind : kDigestKinds) child->SetDigestBytes(kind, nullptr);
      if (child->IsFolderKind()) folders.push_back(static_cast<CatalogFolder*>(child.get()));
    }
  }
}

}  // namespace

// One child of the walk on its way from the walk through a worker to the
// tree; a folder is only a place in the order.
struct ArchiveListing {
  CatalogFolder* parent = nullptr;
  CatalogItemPtr child;
  std::wstring path;         // a file handed to a worker: its scan-time path
  CatalogFolderPtr archive;  // what the file becomes; null: it stays a file
  bool listed = false;       // handed to a worker
  bool unopened = false;     // an archive that could not be opened
  bool noMemory = false;
  HeldLogLines lines;
};

BrowseArchiveTask::BrowseArchiveTask() = default;
BrowseArchiveTask::~BrowseArchiveTask() = default;

int BrowseArchiveTask::Run() {
  if (!m_context || !m_context->catalog || !m_context->preset || !m_context->catalog->GetRootFolder()) return -1;
  m_filesVisited = 0;
  m_filter = std::make_shared<CMakeCatalogFilter>();
  if (!m_filter->Setup(*m_context->preset)) {
    const std::wstring reason = BadPatternText(m_filter->FailedPattern());
    QueueLogLine(L"error: " + reason);
    FlushLog();
    return Fail(reason);
  }
  Catalog& catalog = *m_context->catalog;

  // An open archive is state of its manager: each worker lists through one
  // of its own, the first through the run's.
  std::vector<fqx::FqxPtr<fqx::FqxArcMgr>> copies;
  std::vector<fqx::FqxArcMgr*> managers{m_context->arcMgr};
  const size_t wanted = m_context->workers ? m_context->workers : DefaultWorkerCount();
  while (m_context->arcMgr && managers.size() < wanted) {
    fqx::FqxPtr<fqx::FqxArcMgr> copy = fqx::FqxAdopt(fqx::CloneFqxArcMgr(*m_context->arcMgr, FQX_HERE));
    if (!copy) break;
    managers.push_back(copy.get());
    copies.push_back(std::move(copy));
  }
  // Declared after what its jobs use, so it ends before them.
  std::deque<ArchiveListing> listings;
  OrderedWorkPool pool(managers.size(), kMostOnTheirWay);
  const size_t mostListings = managers.size() * kListingsPerWorker;
  size_t listingsOnTheirWay = 0;

  struct Frame {
    CatalogFolder* folder;
    size_t next;
    size_t end;         // the children present when the walk came in
    std::wstring path;  // the folder's scan-time path, ending with "/"
  };
  CatalogFolder* root = catalog.GetRootFolder().get();
  std::wstring rootPath = m_context->rootPath;
  if (rootPath.empty() || rootPath.back() != L'/') rootPath += L'/';
  std::vector<Frame> stack;
  stack.push_back({root, 0, root->Children().size(), rootPath});
  for (;;) {
    // Every archive would be opened on a slow medium after a cancel.
    while (listingsOnTheirWay < mostListings && !pool.Full() && !stack.empty() && !IsCancelled()) {
      Frame& top = stack.back();
      if (top.next >= top.end) {
        stack.pop_back();
        continue;
      }
      CatalogFolder* folder = top.folder;
      const CatalogItemPtr child = folder->Children()[top.next++];
      ArchiveListing& listing = listings.emplace_back();
      listing.parent = folder;
      listing.child = child;
      // Most files are no archive by their name: handing each to a worker
      // would cost more than the name check. What a re-scan kept of what it
      // could not read is not looked into.
      if (child->m_kind == ITEM_KIND_FILE && !(child->m_state & ITEM_STATE_CARRIED_OVER) && m_context->arcMgr &&
          m_context->arcMgr->MayFindArchiver(child->m_name)) {
        listing.path = top.path + child->m_name;
        const uint32_t provisionalId = catalog.m_nextItemId;
        listing.listed = true;
        ++listingsOnTheirWay;
        pool.Submit([this, &listing, &managers, provisionalId](size_t worker) {
          ScopedLogHold hold(&listing.lines);
          try {
            listing.archive =
                ListArchive(managers[worker], *listing.child, listing.path, provisionalId, &listing.unopened);
          } catch (const std::bad_alloc&) {
            // The members listed so far went with the unwinding.
            listing.archive.reset();
            listing.noMemory = true;
          }
        });
        continue;
      }
      if (child->m_kind == ITEM_KIND_FOLDER && !(child->m_state & ITEM_STATE_CARRIED_OVER)) {
        auto* sub = static_cast<CatalogFolder*>(child.get());
        std::wstring path = top.path + sub->m_name + L'/';
        stack.push_back({sub, 0, sub->Children().size(), std::move(path)});
      }
      pool.Submit(nullptr);
    }
    if (IsCancelled()) return -1;
    if (!pool.WaitOldest()) break;
    if (IsCancelled()) return -1;
    ArchiveListing& done = listings.front();
    for (const HeldLogLine& line : done.lines) WriteHeldLine(line);
    if (done.noMemory) {
      // The file stays a file; a run short of memory goes no further.
      QueueLogLine(std::wstring(L"error: ") + kNoMemoryText);
      FlushLog();
      return Fail(kNoMemoryText);
    }
    if (done.child->m_kind == ITEM_KIND_FILE) {
      if (done.archive) {
        done.parent->ReplaceChild(done.archive, done.child->m_id);
        CBrowseArchiveFinalizer finalizer(&catalog);
        finalizer.Walk(done.archive.get());
      } else if (done.unopened) {
        // Every file is out of reach once the root is renamed or removed.
        if (const int rootError = RootError(*m_context)) return FailForRoot(rootError);
        KeepOrTellUnopened(done.parent, *done.child, done.path);
      }
      ++m_filesVisited;
    }
    if (done.listed) --listingsOnTheirWay;
    listings.pop_front();
    pool.PopOldest();
    SetPercent(m_filesVisited, m_context->fileCount.load());
    ReportProgress();
  }
  return 0;
}

void BrowseArchiveTask::KeepOrTellUnopened(CatalogFolder* parent, const CatalogItem& file, const std::wstring& path) {
  const CatalogItem* old = m_context->update && m_context->oldRoot
                               ? FindCorrespondingItem(m_context->oldRoot.get(), &file)
                               : nullptr;
  if (!old || old->m_kind != ITEM_KIND_ARCHIVE) {
    QueueLogLine(ArchiveNotOpenedLine(path));
    ++m_context->unread.archives;
    m_context->unopenedArchives.insert(file.m_id);
    return;
  }
  // The file's values as the walk read them, the members as they were
  // with new ids. The old digests, the archive's and its members', are
  // theirs only while its size and time are the very ones catalogued.
  CatalogFolderPtr archive = MakeArchiveFolder(file);
  archive->m_state |= ITEM_STATE_CARRIED_OVER;
  const bool unchanged = SameSizeAndTimeAsCatalogued(file, *old);
  if (unchanged)
    for (DigestKind kind : kDigestKinds) archive->SetDigest(kind, old->GetDigest(kind));
  parent->ReplaceChild(archive, file.m_id);
  CopyChildren(static_cast<const CatalogFolder&>(*old), archive.get(), *m_context->catalog);
  if (!unchanged) ForgetDigests(*archive);
  QueueLogLine(ArchiveKeptLine(path));
  ++m_context->unread.keptArchives;
}

std::wstring ArchiveNotOpenedLine(const std::wstring& path) {
  return fqx::FormatString(L"error: 書庫ファイルを開けませんでした (%s)", path.c_str());
}

std::wstring ArchiveKeptLine(const std::wstring& path) {
  return fqx::FormatString(L"error: 書庫ファイルを開けませんでした。前回の内容を残します (%s)", path.c_str());
}

CatalogFolderPtr BrowseArchiveTask::ListArchive(fqx::FqxArcMgr* arcMgr, const CatalogItem& file,
                                                const std::wstring& path, uint32_t provisionalId,
                                                bool* unopened) const {
  if (!arcMgr) return nullptr;
  const int index = arcMgr->FindArchiver(path);
  if (index < 0) return nullptr;
  // A link named like an archive may point out of the scanned tree, which
  // the scan never follows; a FIFO or device is not opened to see what it
  // is (a FIFO would block, a tape would rewind). They stay as they are.
  // A file deeper than one system call takes is opened below its folder.
  platform::PosixFile folder;
  const std::string native = platform::EncodeOsName(path);
  const std::string shortPath = ShortFilePath(native, &folder);
  const std::wstring reachable = shortPath == native ? path : platform::DecodeOsName(shortPath);
  if (!platform::IsRegularFile(reachable)) return nullptr;
  if (!arcMgr->OpenArchive(index, reachable)) {
    // Told when it is applied: a re-scan may keep what it held before.
    *unopened = true;
    return nullptr;
  }
  fqx::FqxArcMgr::Archiver* archiver = arcMgr->GetArchiver(index);
  const fqx::FqxArcEntryPoints& entries = archiver->Entries();
  const fqx::FqxArcHandle handle = archiver->m_archiveHandle;
  // However the listing ends, the archive is closed.
  struct Closer {
    fqx::FqxArcMgr::Archiver* archiver;
    ~Closer() {
      if (archiver->Entries().closeArchive) archiver->Entries().closeArchive(archiver->m_archiveHandle);
      archiver->m_archiveHandle = 0;
    }
  } closer{archiver};

  LibraryLogLine(LOG_CHANNEL_TRACE, fqx::FormatString(L"archive: %s", path.c_str()));
  CatalogFolderPtr archive = MakeArchiveFolder(file);
  ArchiveFolderIndex folders;
  arcMgr->m_lastError = 0;
  fqx::INDIVIDUALINFO info;
  int result = entries.findFirst ? entries.findFirst(handle, L"*", &info) : fqx::ERROR_NOT_SUPPORT;
  if (result != 0 && result != -1) {
    arcMgr->m_lastError = result;
    QueueLogLine(fqx::FormatString(L"error: 書庫エラー [FindFirst] [%s] (%s)",
                                   arcMgr->GetLastErrorString().c_str(), path.c_str()));
    archive.reset();
  }
  bool brokenList = false;
  const bool filterNames = m_filter->HasNamePatterns();
  while (result == 0 && !IsCancelled()) {
    std::wstring memberPath = info.fileName;
    std::replace(memberPath.begin(), memberPath.end(), L'\\', L'/');
    const int bits = entries.getAttribute ? entries.getAttribute(handle) : 0;
    const uint32_t archiverBits = bits < 0 ? 0 : static_cast<uint32_t>(bits);
    const bool folder = (archiverBits & fqx::kArcAttributeDirectory) != 0;
    // Only name patterns apply inside archives, and to the whole member path.
    if (folder || !filterNames || m_filter->PassesName(memberPath)) {
      CatalogItemPtr item = MakeMemberItem(info, archiverBits, std::move(memberPath));
      if (!EntryToArchiveDir(archive.get(), item, provisionalId, folders)) {
        QueueLogLine(fqx::FormatString(L"error: エントリに失敗しました [%s] (%s)", item->m_name.c_str(), path.c_str()));
        LibraryLogLine(LOG_CHANNEL_ERROR, L"CAddDiskImageDlg::FindFile> エントリに失敗");
      }
    }
    result = entries.findNext ? entries.findNext(handle, &info) : -1;
    if (result != 0 && result != -1) {
      arcMgr->m_lastError = result;
      brokenList = true;
    }
  }
  if (brokenList && !IsCancelled())
    QueueLogLine(fqx::FormatString(L"error: 書庫エラー [FindNext] [%s] (%s)", arcMgr->GetLastErrorString().c_str(),
                                   path.c_str()));
  return archive;
}

}  // namespace hdx::MakeCatalog
