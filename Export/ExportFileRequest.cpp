/*
 * Builds the export save prompt on top of the import's request and settles the final path. The
 * chooser's own overwrite question covers only the name as typed. A second question covers the
 * name once the kind's extension has been added, since that can point at a different existing
 * file.
 */
#include "Export/ExportFileRequest.h"

#include "platform/posix_file.h"

namespace hdx {

FileChooserRequest ExportFileRequest(ImportFileKind kind) {
  FileChooserRequest request = ImportFileRequest(kind);
  request.save = true;
  request.title = L"エクスポート";
  request.overwritePrompt = true;
  return request;
}

bool ChooseExportPath(ImportFileKind kind, std::wstring* path) {
  std::wstring chosen;
  if (!GetPrompter().ChooseFile(ExportFileRequest(kind), &chosen) || chosen.empty()) return false;
  const std::wstring full = WithImportExtension(kind, chosen);
  // The chooser asked about the name as typed; the extension names another file.
  if (full != chosen && platform::IsRegularFile(full)) {
    // The message shows only the part after the last '/', or the whole path when there is no
    // slash.
    const size_t slash = full.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos ? full : full.substr(slash + 1);
    if (GetPrompter().Message(name + L" は既に存在します。\n上書きしますか?", L"エクスポート", MessageButtons::YesNo,
                              MessageIcon::Warning) != MessageAnswer::Yes)
      return false;
  }
  *path = full;
  return true;
}

}  // namespace hdx
