/*
 * Holds the helpers every read module calls, in this order: choose the path to read, carry over
 * unchanged records in update mode, open the file as a regular file, and match its extension.
 * Archive members are read only through an extracted copy from the file item's PrepareFile.
 * Failures go through the item's ReportReadFailure, which writes one panel line per file.
 */
#include "Catalog/Task/ReadFileModule.h"

#include <cerrno>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Main/LibraryLog.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "platform/posix_file.h"
#include "util/WordList.h"

namespace hdx::MakeCatalog {

bool ChooseReadPath(IReadFileItem* file, int archiveOption, std::wstring* path) {
  const CatalogItem& item = *file->GetItem();
  if (!item.HasArchiveAncestor()) {
    *path = item.GetLocalPath().empty() ? std::wstring() : file->ReachablePath(item.GetLocalPath());
    return !path->empty();
  }
  const MakeCatalogContext* context = file->GetContext();
  // Tested before PrepareFile, so an ignored encrypted member is never extracted.
  if (context && context->preset && context->preset->ArchiveOptionIgnoreEncrypt &&
      (item.GetAttributes() & kEncryptedMemberAttribute))
    return false;
  if (item.m_state & ITEM_STATE_NO_EXTRACT) return false;
  if (!archiveOption || !file->PrepareFile()) return false;
  *path = file->GetLocalPath();
  return !path->empty();
}

bool CarryOverRecords(IReadFileItem* file, std::initializer_list<const wchar_t*> names, const wchar_t* module) {
  // Only an unchanged file qualifies; the first name decides whether anything is carried.
  if (file->NeedsRead() != 0 || names.size() == 0) return false;
  const CatalogItem* old = file->GetOldItem();
  if (!old || !old->FindExtension(*names.begin())) {
    LibraryLogLine(LOG_CHANNEL_TRACE, std::wstring(module) + L": Not updated.");
    return false;
  }
  CatalogItem& item = *file->GetItem();
  // The very records of the old item: an unchanged file is not read again.
  for (const wchar_t* name : names)
    if (CatalogExtensionPtr record = old->FindExtension(name)) item.AddExtension(std::move(record));
  LibraryLogLine(LOG_CHANNEL_TRACE, std::wstring(module) + L": Not updated. Copied extension.");
  return true;
}

bool OpenFileToRead(IReadFileItem* file, const std::wstring& path, platform::PosixFile* out) {
  if (out->OpenRegular(path)) return true;
  const int error = out->LastError();
  // ELOOP (link), ENXIO (FIFO or device) and EISDIR (folder) fail silently; other errors, such as
  // EACCES, are reported.
  if (error != ELOOP && error != ENXIO && error != EISDIR) file->ReportReadFailure(ReadErrorReason(error));
  return false;
}

bool CheckReadableFile(IReadFileItem* file, const std::wstring& path) {
  platform::PosixFile probe;
  return OpenFileToRead(file, path, &probe);
}

std::wstring ReadErrorReason(int error) {
  std::wstring text = fqx::FormatSystemMessage(static_cast<unsigned>(error));
  // An error without a system message reads, for example, "errno 13".
  return text.empty() ? L"errno " + std::to_wstring(error) : text;
}

std::wstring ModuleExtension(const CatalogItem& item) {
  const std::wstring& name = item.HasArchiveAncestor() ? item.m_name : item.GetLocalPath();
  const size_t slash = name.find_last_of(L'/');
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  // A dot before the last slash is ignored: "/a.b/c" gives "", "x.tar.gz" gives "gz", and
  // ".bashrc" gives "bashrc".
  const size_t dot = name.find_last_of(L'.');
  if (dot == std::wstring::npos || dot < start) return std::wstring();
  return name.substr(dot + 1);
}

bool ExtensionInList(const std::wstring& extension, const std::wstring& list) {
  return !extension.empty() && IsWordInList(extension.c_str(), list.c_str());
}

}  // namespace hdx::MakeCatalog
