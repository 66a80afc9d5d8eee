#include "View/WxMakeCatalogDialogs.h"

#include <wx/window.h>

#include <memory>

#include "Catalog/Task/DriveOfFolder.h"
#include "View/DuplicateCatalogDlg.h"
#include "Catalog/Task/MakeCatalogSetup.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Catalog/Task/MakingCatalogDlg.h"
#include "Main/HDXSys.h"
#include "platform/codepage.h"

namespace hdx {

WxMakeCatalogDialogs::WxMakeCatalogDialogs(wxWindow* parent, fqx::MessageBridge& bridge,
                                           fqx::MessageTargetId mainWindow)
    : m_parent(parent), m_bridge(bridge), m_mainWindow(mainWindow) {}

bool WxMakeCatalogDialogs::RunStartDialog(MakeCatalogSetup& setup) {
  if (m_startDialog) return m_startDialog(setup);
  setup.sequenceNumber = GetSys().sequenceNumber;
  if (setup.update) return true;
  std::wstring below;
  if (setup.initialDrive.empty() ||
      !DriveOfFolder(platform::EncodeOsName(setup.initialDrive), &setup.drive, &below))
    return false;
  setup.preset.RootFolder = below;
  return true;
}

bool WxMakeCatalogDialogs::RunWizardSheet(const std::wstring& caption, MakeCatalogSetup& setup) {
  return m_wizardSheet ? m_wizardSheet(caption, setup) : true;
}

DuplicateChoice WxMakeCatalogDialogs::RunDuplicateDialog(HDXDoc& doc, CatalogPtr* catalog) {
  CDuplicateCatalogDlg dialog(m_parent, doc, *catalog);
  if (dialog.ShowModal() != wxID_OK) return DuplicateChoice::kCancel;
  if (!dialog.GetUpdateChoice()) return DuplicateChoice::kAddNew;
  *catalog = dialog.GetCatalog();
  return DuplicateChoice::kUpdate;
}

MakingOutcome WxMakeCatalogDialogs::RunMaking(bool update, const std::function<void(CMakeCatalogThread2&)>& prepare,
                                              std::wstring* why) {
  auto engine = std::make_shared<CMakeCatalogThread2>(m_bridge);
  engine->SetMainWindow(m_mainWindow);
  prepare(*engine);
  CMakingCatalogDlg dialog(m_parent, std::move(engine), update);
  const int result = dialog.ShowModal();
  if (result == wxID_OK) return MakingOutcome::kCompleted;
  if (result == CMakingCatalogDlg::kMakingFailed) {
    if (why) *why = dialog.FailureMessage();
    return MakingOutcome::kFailed;
  }
  return MakingOutcome::kCancelled;
}

}  // namespace hdx
