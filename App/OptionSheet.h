// The options sheet "オプション": five pages over a copy of the settings.
// Page 0 counts as shown when the sheet opens, each other page once it is
// turned to; on OK the shown pages store their controls, in page order, and
// the sheet closes only when every one of them accepted. UI thread only.
#pragma once

#include <functional>

#include "App/OptionPages.h"
#include "ui/DialogBase.h"

class wxNotebook;
class wxBookCtrlEvent;
struct Options;

class COptionSheet : public DialogBase {
 public:
  // `model` outlives the sheet; `unregister` removes the desktop
  // registration for the General page's button.
  COptionSheet(wxWindow* parent, hdx::OptionSheetModel& model, COptionGeneralPage::Unregister unregister);

  wxNotebook* Notebook() const { return m_book; }
  COptionPage* Page(hdx::OptionPage page) const { return m_pages[static_cast<int>(page)]; }

 private:
  void OnPageChanged(wxBookCtrlEvent& event);
  void OnOk();

  hdx::OptionSheetModel& m_model;
  wxNotebook* m_book = nullptr;
  COptionPage* m_pages[hdx::kOptionPageCount] = {};
};

namespace hdx {

// The options command: runs the sheet on `options`; on OK copies it back
// with the steps after it (the temporary folder set up again, the image
// plug-ins loaded again, then `settingsChanged`). True on OK.
bool RunOptionSheet(wxWindow* parent, Options& options, const std::function<void()>& settingsChanged);

}  // namespace hdx
