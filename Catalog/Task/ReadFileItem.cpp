/*
 * Implements the file item the modules see. NeedsRead finds and caches the previous tree's
 * matching item. PrepareFile extracts an archive member at most once per item, into a folder
 * chosen by the worker or the run. The member's size is checked against the free space first, and
 * when workers share a SharedExtraction the size is reserved under its lock until the copy is
 * written. Read failures reach the log panel at most once per item, and the destructor deletes the
 * extracted copy.
 */
#include "Catalog/Task/ReadFileItem.h"

#include <sys/statvfs.h>

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogTraversers.h"
#include "Catalog/CorrespondingItemIndex.h"
#include "Catalog/Task/LongPath.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogTask.h"
#include "Main/LibraryLog.h"
#include "Main/LogHold.h"
#include "Main/LogQueue.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/text/fqx_string_helpers.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"

namespace hdx::MakeCatalog {
namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

}  // namespace

std::wstring FileNotReadLine(const std::wstring& path, const std::wstring& reason) {
  // The reason goes inside the brackets and the path inside the parentheses after it.
  return fqx::FormatString(L"error: ファイルを読み取れませんでした [%s] (%s)", reason.c_str(), path.c_str());
}

namespace {

// The bytes this user may still write into the folder's file system;
// UINT64_MAX when that cannot be learnt.
uint64_t FolderRoom(const std::wstring& folder) {
  struct statvfs fs;
  // A failed statvfs makes the room unknown; callers treat that as enough room and let the
  // extraction itself fail.
  if (statvfs(platform::EncodeOsName(folder).c_str(), &fs) != 0) return UINT64_MAX;
  // f_bavail counts the blocks this user may fill, of f_frsize bytes each.
  const uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  // Guards the multiplication: with 4096-byte blocks, any f_bavail of 2^52 or more would overflow
  // 64 bits, so it is reported as unknown room instead.
  if (unit == 0 || fs.f_bavail >= UINT64_MAX / unit) return UINT64_MAX;
  return static_cast<uint64_t>(fs.f_bavail) * unit;
}

}  // namespace

bool FolderHasRoomFor(const std::wstring& folder, uint64_t bytes) {
  const uint64_t room = FolderRoom(folder);
  return room == UINT64_MAX || bytes <= room;
}

bool ExtractedCopyName(const std::wstring& memberPath, std::wstring* name) {
  if (memberPath.empty() || IsSeparator(memberPath.front()) || IsSeparator(memberPath.back())) return false;
  // A drive-letter path such as "C:\x" is refused as absolute, like one starting with a separator.
  if (memberPath.size() >= 3 && memberPath[1] == L':' && IsSeparator(memberPath[2])) return false;
  std::wstring part;
  // Walks every part, including the last one, which ends at the string's end; "a/../b" fails on
  // its middle part, while "docs\pic.jpg" leaves "pic.jpg" in part.
  for (size_t start = 0; start <= memberPath.size();) {
    size_t end = start;
    while (end < memberPath.size() && !IsSeparator(memberPath[end])) ++end;
    part.assign(memberPath, start, end - start);
    if (part == L"..") return false;
    start = end + 1;
  }
  if (part.empty() || part == L".") return false;
  *name = part;
  return true;
}

ReadFileItem::ReadFileItem(CatalogItemPtr item, MakeCatalogTask* task, MakeCatalogContext* context,
                           CorrespondingItemIndex* oldItems, ReadFileWorker* worker)
    : m_item(std::move(item)), m_oldItems(oldItems), m_task(task), m_context(context), m_worker(worker) {}

ReadFileItem::~ReadFileItem() { RemoveCopy(); }

const std::atomic<bool>* ReadFileItem::CancelFlag() { return m_task ? m_task->CancelFlag() : nullptr; }

void ReadFileItem::Progress() {
  if (m_worker) {
    // Sent later, in item order, by the thread that applies the results.
    if (m_worker->marks) {
      const HeldLogLines* held = HeldLogLinesOfThisThread();
      m_worker->marks->push_back({held ? held->size() : 0, m_worker->module});
    }
    return;
  }
  if (m_task) m_task->ReportProgress(m_context && m_context->showDetail);
}

int ReadFileItem::NeedsRead() {
  // Outside update mode every file is read, and m_oldItem stays null.
  if (!m_context || !m_context->update) return 1;
  if (m_needsReadKnown) return m_needsRead;
  m_needsReadKnown = 1;
  CatalogItem* old = m_oldItems ? m_oldItems->Find(m_item.get())
                               : FindCorrespondingItem(m_context->oldRoot.get(), m_item.get());
  // An old item that is found but has changed counts as not found: m_oldItem stays null, so
  // CarryOverRecords copies nothing.
  if (old && CompareCatalogItemForUpdate(m_item.get(), old)) {
    m_oldItem = old;
    m_needsRead = 0;
  } else {
    LibraryLogLine(LOG_CHANNEL_TRACE, L"ReadFileItem: Not found old item.");
    m_oldItem = nullptr;
    m_needsRead = 1;
  }
  return m_needsRead;
}

bool SharedExtraction::Reserve(const std::wstring& folder, uint64_t bytes) {
  // Asked outside the lock, which every worker takes for each member.
  const uint64_t room = FolderRoom(folder);
  std::lock_guard lock(m_lock);
  if (bytes > UINT64_MAX - m_reserved) return false;
  if (room != UINT64_MAX && m_reserved + bytes > room) return false;
  m_reserved += bytes;
  return true;
}

void SharedExtraction::Release(uint64_t bytes) {
  std::lock_guard lock(m_lock);
  // Clamped so that releasing more than is reserved leaves zero instead of wrapping.
  m_reserved -= std::min(bytes, m_reserved);
}

int ReadFileItem::PrepareFile() {
  // Both outcomes are cached, so however many modules ask, the member is extracted or refused only
  // once.
  if (m_extracted) return 1;
  if (m_extractFailed) return 0;
  const CatalogFolder* archive = GetArchiveFolder(m_item.get());
  if (!archive) return 0;
  auto member = std::dynamic_pointer_cast<CatalogExtensionArchiveName>(m_item->FindExtension(L"ArchiveName"));
  fqx::FqxArcMgr* arcMgr = m_worker && m_worker->arcMgr ? m_worker->arcMgr : m_context ? m_context->arcMgr : nullptr;
  if (!member || !arcMgr) return 0;
  const std::wstring archivePath = archive->GetLocalPath();
  // An archive without a matching archiver gives 0 without reporting the file.
  const int index = arcMgr->FindArchiver(archivePath);
  if (index < 0) return 0;

  const std::wstring trace =
      fqx::FormatString(L"  Extract '%s' from '%s'", m_item->m_name.c_str(), archivePath.c_str());
  std::wstring copyName;
  // Without a worker, m_context is not null here: a null context would have left arcMgr null and
  // returned above.
  const std::wstring& folder = m_worker ? m_worker->extractFolder : m_context->extractFolder;
  // Nothing of the member's path but a clean last part reaches the disk.
  if (folder.empty() || !ExtractedCopyName(member->GetEntryPath(), &copyName))
    return ExtractFailed(trace, fqx::ERROR_INVALID_PATH);
  // A member that cannot fit is not begun: writing it until the disk is
  // full would cost its whole decompression, and the room others need.
  const uint64_t size = m_item->GetSize();
  SharedExtraction* shared = m_worker ? m_worker->shared : nullptr;
  if (shared ? !shared->Reserve(folder, size) : !FolderHasRoomFor(folder, size))
    return ExtractFailed(trace, fqx::ERROR_DISK_SPACE);
  // Released on every return below, whether the extraction succeeds or fails; once the copy is
  // written, statvfs already counts its bytes.
  struct Reservation {
    SharedExtraction* shared;
    uint64_t size;
    ~Reservation() {
      if (shared) shared->Release(size);
    }
  } reservation{shared, size};
  std::wstring memberPath = member->GetEntryPath();
  const fqx::FqxArcMgr::Archiver* archiver = arcMgr->GetArchiver(index);
  // That archiver reads brackets in a member name as a pattern.
  if (archiver && archiver->m_id == fqx::ARCHIVER_UNZIP) fqx::ReplaceAll(memberPath, L"[", memberPath, L"\\[");
  arcMgr->m_quiet = 1;
  // Reset so that the code ExtractFailed reports comes from this call.
  arcMgr->m_lastError = 0;
  if (!arcMgr->Extract(index, fqx::QuoteW(ReachablePath(archivePath)), fqx::QuoteW(folder), fqx::QuoteW(memberPath)))
    return ExtractFailed(trace, arcMgr->m_lastError);
  // Example: folder "/tmp/w1/" and member "docs/a.jpg" give "/tmp/w1/a.jpg".
  m_localPath = folder;
  if (m_localPath.back() != L'/') m_localPath += L'/';
  m_localPath += copyName;
  m_extracted = 1;
  LibraryLogLine(LOG_CHANNEL_TRACE, trace);
  return 1;
}

int ReadFileItem::ExtractFailed(const std::wstring& trace, int code) {
  LibraryLogLine(LOG_CHANNEL_ERROR, trace);
  m_extractFailed = 1;
  const wchar_t* name = fqx::ArcErrorName(code);
  // A code without a name gives, for example, "error 5".
  ReportReadFailure(name ? std::wstring(name) : L"error " + std::to_wstring(code));
  return 0;
}

void ReadFileItem::ReportReadFailure(const std::wstring& reason) {
  if (m_failureReported) return;
  m_failureReported = 1;
  // It was told as an archive that could not be opened.
  if (m_context && m_context->unopenedArchives.count(m_item->m_id)) return;
  QueueLogLine(FileNotReadLine(ShownPath(), reason));
}

std::wstring ReadFileItem::ReachablePath(const std::wstring& path) {
  const std::string native = platform::EncodeOsName(path);
  // ShortFilePath may keep a folder open in m_folder; the path is decoded back only when it was
  // shortened.
  const std::string reachable = ShortFilePath(native, &m_folder);
  return reachable == native ? path : platform::DecodeOsName(reachable);
}

std::wstring ReadFileItem::ShownPath() const {
  const CatalogFolder* archive = GetArchiveFolder(m_item.get());
  if (!archive) return m_item->GetLocalPath();
  auto member = std::dynamic_pointer_cast<CatalogExtensionArchiveName>(m_item->FindExtension(L"ArchiveName"));
  return archive->GetLocalPath() + L"/" + (member ? member->GetEntryPath() : m_item->m_name);
}

void ReadFileItem::RemoveCopy() {
  if (!m_extracted) return;
  // Clearing the flag and the path makes a second call, such as the destructor's, do nothing.
  platform::ProcessTempFolder().RemoveTree(m_localPath);
  m_extracted = 0;
  m_localPath.clear();
}

}  // namespace hdx::MakeCatalog
