// The make-catalog dialogs in windows: the start dialog
// CMakeCatalogPageStart, the wizard sheet CMakeCatalogSheet,
// CDuplicateCatalogDlg and the making dialog CMakingCatalogDlg.
#pragma once

#include <functional>
#include <string>

#include "Catalog/Task/MakeCatalogDialogs.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_message_target.h"

class wxWindow;

namespace hdx {

class WxMakeCatalogDialogs : public MakeCatalogDialogs {
 public:
  // `bridge` carries the engine's messages; `mainWindow` moves queued log
  // lines into the log panel. Both outlive the object.
  WxMakeCatalogDialogs(wxWindow* parent, fqx::MessageBridge& bridge, fqx::MessageTargetId mainWindow);

  bool RunStartDialog(MakeCatalogSetup& setup) override;
  bool RunWizardSheet(const std::wstring& caption, MakeCatalogSetup& setup) override;
  DuplicateChoice RunDuplicateDialog(HDXDoc& doc, CatalogPtr* catalog) override;
  MakingOutcome RunMaking(bool update, const std::function<void(CMakeCatalogThread2&)>& prepare,
                          std::wstring* why) override;

 private:
  wxWindow* m_parent;
  fqx::MessageBridge& m_bridge;
  fqx::MessageTargetId m_mainWindow;
};

}  // namespace hdx
