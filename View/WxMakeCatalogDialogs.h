// The make-catalog dialogs in windows: CDuplicateCatalogDlg and the making
// dialog CMakingCatalogDlg. The start dialog and the wizard sheet are
// installed by whoever builds them; until then the start dialog takes the
// drive the caller suggested (the whole volume) and the wizard sheet keeps
// the preset as it is.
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

  std::function<bool(MakeCatalogSetup&)> m_startDialog;
  std::function<bool(const std::wstring&, MakeCatalogSetup&)> m_wizardSheet;

 private:
  wxWindow* m_parent;
  fqx::MessageBridge& m_bridge;
  fqx::MessageTargetId m_mainWindow;
};

}  // namespace hdx
