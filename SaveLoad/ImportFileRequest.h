// The file choosers of the import commands: title, filters and default
// extension of each kind of file.
#pragma once

#include <string>

#include "Main/Prompter.h"

namespace hdx {

enum class ImportFileKind { kCsv, kCsvCustom, kOtherProgram, kHtml };

// The title "インポートするファイルを選んでください", the kind's filter first
// and "all(*.*)" after it.
FileChooserRequest ImportFileRequest(ImportFileKind kind);
// The extension a chosen name without one gets ("csv" or "html").
const wchar_t* ImportDefaultExtension(ImportFileKind kind);
// `path` as chosen, with the kind's extension appended when its name has
// none ("list" gives "list.csv"; "list.txt" and "dir.d/list.txt" stay).
std::wstring WithImportExtension(ImportFileKind kind, const std::wstring& path);
// The file an import reads for the name the open dialog gave: that name when
// something of that name exists (a file "LIST" is read as "LIST"), else the
// typed name completed by WithImportExtension.
std::wstring ImportPathForChosen(ImportFileKind kind, const std::wstring& chosen);

}  // namespace hdx
