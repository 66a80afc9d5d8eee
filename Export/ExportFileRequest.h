// The save prompt of the export commands: the import's filters and default
// extensions with the title "エクスポート".
#pragma once

#include <string>

#include "SaveLoad/ImportFileRequest.h"

namespace hdx {

// kCsv or kHtml: "csv(.txt)" or "html(.html)" first, then "all(*.*)";
// the chooser asks before it replaces a file.
FileChooserRequest ExportFileRequest(ImportFileKind kind);
// Asks for the file; a name without an extension gets the kind's, and a
// file that then exists is replaced only when the user agrees. False when
// cancelled.
bool ChooseExportPath(ImportFileKind kind, std::wstring* path);

}  // namespace hdx
