/*
 * Runs one export from the main window as a fixed chain of dialogs, then the writer, then a
 * message box.
 */
#include "Export/ExportCommands.h"

#include <wx/defs.h>

#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "SaveLoad/ImportChoiceDlg.h"
#include "Export/ExportCsv.h"
#include "Export/ExportFile.h"
#include "Export/ExportHtml.h"
#include "Export/ExportInfoDlg.h"

namespace hdx {

bool RunExportCommand(wxWindow* parent, HDXDoc& doc, ExportFormat format, const ExportPathChooser& choosePath,
                      const std::wstring& documentPath) {
  ExportSettings settings;
  {
    CExportInfoDlg info(parent, doc, false, GetSys().exportFields);
    if (info.ShowModal() != wxID_OK) return false;
    settings.fields = info.m_fields;
  }
  std::wstring path;
  // CSV asks for the path before the separator, HTML for the colour scheme before the path;
  // cancelling any dialog returns false with no message.
  if (format == ExportFormat::kCsv) {
    if (!choosePath(&path)) return false;
    CImportCsvOptionDlg separator(parent);
    if (separator.ShowModal() != wxID_OK) return false;
    settings.option = separator.SeparatorIndex();
  } else {
    CExportHtmlOptionDlg scheme(parent);
    if (scheme.ShowModal() != wxID_OK) return false;
    settings.option = scheme.m_scheme;
    if (!choosePath(&path)) return false;
  }
  std::wstring error;
  bool ok = false;
  // The check runs before either writer, so a refused path never reaches the writer.
  if (OutputIsDocument(path, documentPath))
    error = kOutputIsDocumentText;
  else
    ok = format == ExportFormat::kCsv ? ExportCsv(path, doc, settings, &error) : ExportHtml(path, doc, settings, &error);
  if (!ok) {
    GetPrompter().Message(L"エクスポート出来ませんでした。\n\n" + error, L"error", MessageButtons::Ok, MessageIcon::Error);
    return false;
  }
  GetPrompter().Message(L"エクスポートしました。", L"INFORMAITON", MessageButtons::Ok, MessageIcon::Information);
  // Saved only here, so a failed or refused export leaves the earlier switches in place.
  GetSys().exportFields = settings.fields;
  return true;
}

}  // namespace hdx
