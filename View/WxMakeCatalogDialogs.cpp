/*
 * Runs each step of making a catalog as a modal wx dialog on one parent window: the start page,
 * the wizard sheet, the duplicate-catalog choice and the progress dialog. Each call maps the
 * dialog's return code to a bool or an outcome value.
 */
#include "View/WxMakeCatalogDialogs.h"

#include <wx/window.h>

#include <memory>

#include "Catalog/Task/MakeCatalogPageStart.h"
#include "Catalog/Task/MakeCatalogSetup.h"
#include "Catalog/Task/MakeCatalogSheet.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Catalog/Task/MakingCatalogDlg.h"
#include "View/DuplicateCatalogDlg.h"

namespace hdx {

WxMakeCatalogDialogs::WxMakeCatalogDialogs(wxWindow* parent, fqx::MessageBridge& bridge,
                                           fqx::MessageTargetId mainWindow)
    : m_parent(parent), m_bridge(bridge), m_mainWindow(mainWindow) {}

bool WxMakeCatalogDialogs::RunStartDialog(MakeCatalogSetup& setup) {
  CMakeCatalogPageStart dialog(m_parent, setup);
  return dialog.ShowModal() == wxID_OK;
}

bool WxMakeCatalogDialogs::RunWizardSheet(const std::wstring&, MakeCatalogSetup& setup) {
  // The sheet titles itself from the setup, as the controller's caption says.
  CMakeCatalogSheet sheet(m_parent, setup);
  return sheet.ShowModal() == wxID_OK;
}

DuplicateChoice WxMakeCatalogDialogs::RunDuplicateDialog(HDXDoc& doc, CatalogPtr* catalog) {
  CDuplicateCatalogDlg dialog(m_parent, doc, *catalog);
  // Cancelling gives kCancel; OK without the update choice adds a new catalog and leaves *catalog
  // as it was.
  if (dialog.ShowModal() != wxID_OK) return DuplicateChoice::kCancel;
  if (!dialog.GetUpdateChoice()) return DuplicateChoice::kAddNew;
  *catalog = dialog.GetCatalog();
  return DuplicateChoice::kUpdate;
}

MakingOutcome WxMakeCatalogDialogs::RunMaking(bool update, const std::function<void(CMakeCatalogThread2&)>& prepare,
                                              std::wstring* why) {
  auto engine = std::make_shared<CMakeCatalogThread2>(m_bridge);
  // A new engine per run gets the main window before `prepare` runs and before the dialog takes
  // ownership.
  engine->SetMainWindow(m_mainWindow);
  prepare(*engine);
  CMakingCatalogDlg dialog(m_parent, std::move(engine), update);
  const int result = dialog.ShowModal();
  if (result == wxID_OK) return MakingOutcome::kCompleted;
  if (result == CMakingCatalogDlg::kMakingFailed) {
    // `why` may be null; only the failure code fills it.
    if (why) *why = dialog.FailureMessage();
    return MakingOutcome::kFailed;
  }
  // Any other code, the dialog's cancel included, counts as cancelled.
  return MakingOutcome::kCancelled;
}

}  // namespace hdx
