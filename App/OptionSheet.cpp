/*
 * Builds the options notebook over a shared OptionSheetModel, marks each page shown as the user
 * turns to it, and on OK asks every shown page to store its controls before the sheet closes.
 * RunOptionSheet owns the model for one modal run. Only when OK closed the sheet does it copy the
 * model back into Options, with the temporary-folder, plug-in and settings-changed steps supplied
 * through the system object.
 */
#include "App/OptionSheet.h"

#include <wx/notebook.h>
#include <wx/sizer.h>

#include "App/ShellRegistration.h"
#include "Main/HDXSys.h"
#include "Main/Options.h"
#include "platform/program_paths.h"

using namespace hdx;

COptionSheet::COptionSheet(wxWindow* parent, OptionSheetModel& model, COptionGeneralPage::Unregister unregister)
    : DialogBase(parent, L"オプション", false), m_model(model) {
  m_book = new wxNotebook(this, wxID_ANY);
  m_pages[0] = new COptionGeneralPage(m_book, m_model, std::move(unregister));
  m_pages[1] = new COptionViewSettingPage(m_book, m_model);
  m_pages[2] = new COptionColorPage(m_book, m_model);
  m_pages[3] = new COptionDrivePage(m_book, m_model);
  m_pages[4] = new COptionSusiePage(m_book, m_model);
  for (int i = 0; i < kOptionPageCount; ++i) m_book->AddPage(m_pages[i], kOptionPageTitles[i], i == 0);
  // Page 0 is selected by AddPage before the page-changed handler is bound, so nothing marks it
  // then; without this line OK would skip its StoreFields.
  m_model.MarkShown(OptionPage::General);
  Content()->Add(m_book, 1, wxEXPAND);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 8);
  m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &COptionSheet::OnPageChanged, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
  FinishLayout(wxSize(300, 200));
}

void COptionSheet::OnPageChanged(wxBookCtrlEvent& event) {
  const int page = event.GetSelection();
  // The range check guards the cast to OptionPage; a selection of -1 (no page) marks nothing.
  if (page >= 0 && page < kOptionPageCount) m_model.MarkShown(static_cast<OptionPage>(page));
  event.Skip();
}

void COptionSheet::OnOk() {
  for (int i = 0; i < kOptionPageCount; ++i) {
    if (!m_model.WasShown(static_cast<OptionPage>(i))) continue;
    // The first page that refuses is brought to the front and the sheet stays open. Pages after it
    // are not stored, while pages before it have already written into the model.
    if (!m_pages[i]->StoreFields()) {
      m_book->SetSelection(static_cast<size_t>(i));
      return;
    }
  }
  EndModal(wxID_OK);
}

namespace hdx {

bool RunOptionSheet(wxWindow* parent, Options& options, const std::function<void()>& settingsChanged) {
  OptionSheetModel model(options);
  // The lambda is only stored here; it runs when the General page's unregister button calls it.
  COptionSheet sheet(parent, model, [] { return UnregisterDocumentType(platform::XdgDataHome(), RunToolIfPresent); });
  // On Cancel the model's copy is dropped, and `options` stays as it was.
  if (sheet.ShowModal() != wxID_OK) return false;
  VantrelSys& sys = GetSys();
  OptionSheetModel::AfterOk after;
  after.setupTempFolder = [&sys] { sys.SetupTempFolder(); };
  // Without a plug-in manager the reload is skipped. Otherwise every plug-in is unloaded and
  // loaded again from SusiePluginDir, which CopyBack has already written before calling this step.
  after.reloadPlugins = [&sys, &options] {
    if (!sys.susieMgr) return;
    sys.susieMgr->UnloadAll();
    sys.susieMgr->LoadPlugins(options.SusiePluginDir.c_str());
  };
  after.settingsChanged = settingsChanged;
  model.CopyBack(options, after);
  return true;
}

}  // namespace hdx
