#include "Catalog/Task/ReadFileItem.h"

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogTraversers.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogTask.h"
#include "Main/LibraryLog.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/text/fqx_string_helpers.h"
#include "platform/temp_folder.h"

namespace hdx::MakeCatalog {
namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

}  // namespace

bool ExtractedCopyName(const std::wstring& memberPath, std::wstring* name) {
  if (memberPath.empty() || IsSeparator(memberPath.front()) || IsSeparator(memberPath.back())) return false;
  if (memberPath.size() >= 3 && memberPath[1] == L':' && IsSeparator(memberPath[2])) return false;
  std::wstring part;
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

ReadFileItem::ReadFileItem(CatalogItemPtr item, MakeCatalogTask* task, MakeCatalogContext* context)
    : m_item(std::move(item)), m_task(task), m_context(context) {}

ReadFileItem::~ReadFileItem() { RemoveCopy(); }

const std::atomic<bool>* ReadFileItem::CancelFlag() { return m_task ? m_task->CancelFlag() : nullptr; }

void ReadFileItem::Progress() {
  if (m_task) m_task->ReportProgress(m_context && m_context->showDetail);
}

int ReadFileItem::NeedsRead() {
  if (!m_context || !m_context->update) return 1;
  if (m_needsReadKnown) return m_needsRead;
  m_needsReadKnown = 1;
  CatalogItem* old = FindCorrespondingItem(m_context->oldRoot.get(), m_item.get());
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

int ReadFileItem::PrepareFile() {
  if (m_extracted) return 1;
  const CatalogFolder* archive = GetArchiveFolder(m_item.get());
  if (!archive) return 0;
  auto member = std::dynamic_pointer_cast<CatalogExtensionArchiveName>(m_item->FindExtension(L"ArchiveName"));
  fqx::FqxArcMgr* arcMgr = m_context ? m_context->arcMgr : nullptr;
  if (!member || !arcMgr) return 0;
  const std::wstring archivePath = archive->GetLocalPath();
  const int index = arcMgr->FindArchiver(archivePath);
  if (index < 0) return 0;

  const std::wstring trace =
      fqx::FormatString(L"  Extract '%s' from '%s'", m_item->m_name.c_str(), archivePath.c_str());
  std::wstring copyName;
  const std::wstring& folder = m_context->extractFolder;
  // Nothing of the member's path but a clean last part reaches the disk.
  if (folder.empty() || !ExtractedCopyName(member->GetEntryPath(), &copyName)) {
    LibraryLogLine(LOG_CHANNEL_ERROR, trace);
    return 0;
  }
  std::wstring memberPath = member->GetEntryPath();
  const fqx::FqxArcMgr::Archiver* archiver = arcMgr->GetArchiver(index);
  // That archiver reads brackets in a member name as a pattern.
  if (archiver && archiver->m_id == fqx::ARCHIVER_UNZIP) fqx::ReplaceAll(memberPath, L"[", memberPath, L"\\[");
  arcMgr->m_quiet = 1;
  if (!arcMgr->Extract(index, fqx::QuoteW(archivePath), fqx::QuoteW(folder), fqx::QuoteW(memberPath))) {
    LibraryLogLine(LOG_CHANNEL_ERROR, trace);
    return 0;
  }
  m_localPath = folder;
  if (m_localPath.back() != L'/') m_localPath += L'/';
  m_localPath += copyName;
  m_extracted = 1;
  LibraryLogLine(LOG_CHANNEL_TRACE, trace);
  return 1;
}

void ReadFileItem::RemoveCopy() {
  if (!m_extracted) return;
  platform::ProcessTempFolder().RemoveTree(m_localPath);
  m_extracted = 0;
  m_localPath.clear();
}

}  // namespace hdx::MakeCatalog
