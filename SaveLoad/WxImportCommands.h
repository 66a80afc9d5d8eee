// What the main window's import commands run, one function per command.
// Each needs the open document and runs modally on the UI thread; each
// shows every message of the import itself (the failure box through the
// progress dialog, then "インポートしました。" with the caption "INFORMAITON"
// only when catalogs were added, or that nothing was found) and returns
// whether catalogs were added. A cancelled dialog ends silently.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "SaveLoad/ImportThread.h"

class wxWindow;

namespace hdx {

// The own CSV at `path` (chosen with ImportFileRequest(kCsv)): asks for the
// separator (CImportCsvOptionDlg), then imports.
bool ImportCsvFile(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const std::wstring& path);
// The custom CSV dialog, which chooses its file itself.
bool ImportCsvCustom(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc);
// HTML tables at `path` (ImportFileRequest(kHtml)).
bool ImportHtmlFile(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const std::wstring& path);
// Another program's listing: first the program (CImportCsvAppDlg; 0 when
// cancelled), then the file (ImportFileRequest(kOtherProgram)), then this.
int ChooseImportProgram(wxWindow* parent);
bool ImportOtherProgramFile(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const std::wstring& path,
                            int program);

// Runs the progress dialog over the worker `make` builds with the dialog
// as owner, then shows the outcome; true when catalogs were added.
bool RunImportWithProgress(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc,
                           const std::function<std::shared_ptr<ImportThread>(const ImportOwner&)>& make);

}  // namespace hdx
