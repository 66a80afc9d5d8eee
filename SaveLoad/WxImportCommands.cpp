/*
 * Carries out the import commands by running each format's worker thread under the modal progress
 * dialog. Each format function first gathers what it needs, such as a separator or a program, and
 * then hands RunImportWithProgress a factory that builds the matching worker. The dialog is built
 * before the worker, since the worker is made with the dialog's owner. After the dialog closes,
 * the number of catalogs it handed over picks the message icon and the return value.
 */
#include "SaveLoad/WxImportCommands.h"

#include <wx/defs.h>

#include "Main/Prompter.h"
#include "SaveLoad/ImportChoiceDlg.h"
#include "SaveLoad/ImportCsv.h"
#include "SaveLoad/ImportCsvCustomDlg.h"
#include "SaveLoad/ImportHtml.h"
#include "SaveLoad/ImportMediaStencil.h"
#include "SaveLoad/ImportProgressDlg.h"
#include "SaveLoad/ImportVCD.h"

namespace hdx {

bool RunImportWithProgress(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc,
                           const std::function<std::shared_ptr<ImportThread>(const ImportOwner&)>& make) {
  CImportProgressDlg dialog(parent, bridge, doc);
  // The worker can only be made here, once the dialog exists, because it takes the dialog's owner;
  // the dialog keeps it in m_worker and runs it while shown.
  dialog.m_worker = make(dialog.Owner());
  // Any end other than wxID_OK returns false with no further box; failures have already been shown
  // through the dialog.
  if (dialog.ShowModal() != wxID_OK) return false;
  const size_t added = dialog.HandedOver();
  // The text comes from the worker's own outcome. A count of zero switches the icon to a warning,
  // and any positive count gives information.
  GetPrompter().Message(ImportOutcomeText(added, *dialog.m_worker), L"INFORMAITON", MessageButtons::Ok,
                        added ? MessageIcon::Information : MessageIcon::Warning);
  return added > 0;
}

bool ImportCsvFile(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const std::wstring& path) {
  CImportCsvOptionDlg options(parent);
  if (options.ShowModal() != wxID_OK) return false;
  // The separator is read before the call because the factory captures by reference. It is invoked
  // inside RunImportWithProgress while `options` and `path` are still alive.
  const int separator = options.SeparatorIndex();
  return RunImportWithProgress(parent, bridge, doc, [&](const ImportOwner& owner) {
    return std::make_shared<ImportCsvThread>(owner, &doc, path, separator);
  });
}

bool ImportCsvCustom(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc) {
  CImportCsvCustomDlg dialog(parent, bridge, doc);
  return dialog.ShowModal() == wxID_OK;
}

bool ImportHtmlFile(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const std::wstring& path) {
  return RunImportWithProgress(parent, bridge, doc, [&](const ImportOwner& owner) {
    return std::make_shared<ImportHtmlThread>(owner, &doc, path);
  });
}

int ChooseImportProgram(wxWindow* parent) {
  CImportCsvAppDlg dialog(parent);
  return dialog.ShowModal() == wxID_OK ? dialog.Program() : 0;
}

bool ImportOtherProgramFile(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const std::wstring& path,
                            int program) {
  return RunImportWithProgress(parent, bridge, doc, [&](const ImportOwner& owner) -> std::shared_ptr<ImportThread> {
    // Every program value other than kMediaStencil, including 0, produces a VCD import.
    if (program == CImportCsvAppDlg::kMediaStencil)
      return std::make_shared<ImportMediaStencilThread>(owner, &doc, path);
    return std::make_shared<ImportVCDThread>(owner, &doc, path);
  });
}

}  // namespace hdx
