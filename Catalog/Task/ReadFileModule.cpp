#include "Catalog/Task/ReadFileModule.h"

#include "Catalog/Task/MakeCatalogContext.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/text/fqx_format.h"
#include "util/WordList.h"

namespace hdx::MakeCatalog {

bool ChooseReadPath(IReadFileItem* file, int archiveOption, std::wstring* path) {
  const CatalogItem& item = *file->GetItem();
  if (!item.HasArchiveAncestor()) {
    *path = item.GetLocalPath();
    return !path->empty();
  }
  const MakeCatalogContext* context = file->GetContext();
  if (context && context->preset && context->preset->ArchiveOptionIgnoreEncrypt &&
      (item.GetAttributes() & kEncryptedMemberAttribute))
    return false;
  if (item.m_state & ITEM_STATE_NO_EXTRACT) return false;
  if (!archiveOption || !file->PrepareFile()) return false;
  *path = file->GetLocalPath();
  return !path->empty();
}

std::wstring ReadErrorReason(int error) {
  std::wstring text = fqx::FormatSystemMessage(static_cast<unsigned>(error));
  return text.empty() ? L"errno " + std::to_wstring(error) : text;
}

std::wstring ModuleExtension(const CatalogItem& item) {
  const std::wstring& name = item.HasArchiveAncestor() ? item.m_name : item.GetLocalPath();
  const size_t slash = name.find_last_of(L'/');
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  const size_t dot = name.find_last_of(L'.');
  if (dot == std::wstring::npos || dot < start) return std::wstring();
  return name.substr(dot + 1);
}

bool ExtensionInList(const std::wstring& extension, const std::wstring& list) {
  return !extension.empty() && IsWordInList(extension.c_str(), list.c_str());
}

}  // namespace hdx::MakeCatalog
