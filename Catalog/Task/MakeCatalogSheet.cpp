/*
 * Builds the six page panels over a MakeCatalogSheetModel and tracks which pages the user has
 * seen. A page is checked when it is left, and every shown page is checked again on OK. A refusal
 * is shown through the Prompter, and focus moves to the offending field. The two concrete sheets
 * differ only in their title and in which model constructor they use.
 */
#include "Catalog/Task/MakeCatalogSheet.h"

#include <wx/bookctrl.h>
#include <wx/button.h>

#include "Catalog/Task/MakeCatalogSetup.h"
#include "Catalog/Task/MakeCatalogSheetPages.h"
#include "Main/Prompter.h"

namespace hdx {

MakeCatalogSheetBase::MakeCatalogSheetBase(wxWindow* parent, const wxString& title)
    : wxPropertySheetDialog(parent, wxID_ANY, title) {}

MakeCatalogSheetBase::~MakeCatalogSheetBase() = default;

void MakeCatalogSheetBase::BuildPages(std::unique_ptr<MakeCatalogSheetModel> model) {
  // The model is stored before the panels are made, because each panel is built over *m_model.
  m_model = std::move(model);
  CreateButtons(wxOK | wxCANCEL);
  wxBookCtrlBase* book = GetBookCtrl();
  for (int page = 0; page < kPageCount; ++page) {
    SheetPagePanel* panel = MakeSheetPage(book, *m_model, page);
    // Each panel fills its controls from the model's values before it is added, and only page 0
    // starts selected.
    panel->ShowValues();
    m_pages[static_cast<size_t>(page)] = panel;
    book->AddPage(panel, kSheetPageTitles[static_cast<size_t>(page)], page == 0);
  }
  // The sheet opens on page 0, so that page counts as shown. Other pages become shown only through
  // PAGE_CHANGED.
  m_shown[0] = true;
  LayoutDialog();
  book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &MakeCatalogSheetBase::OnPageChanging, this);
  book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &MakeCatalogSheetBase::OnPageChanged, this);
  Bind(wxEVT_BUTTON, &MakeCatalogSheetBase::OnOK, this, wxID_OK);
}

void MakeCatalogSheetBase::OnPageChanging(wxBookCtrlEvent& event) {
  const int old = event.GetOldSelection();
  // Events from another book control, or with no valid old page, are ignored.
  if (event.GetEventObject() != GetBookCtrl() || old < 0 || old >= kPageCount) return;
  // The panel's controls are read into the model first, so the check sees what the user typed.
  m_pages[static_cast<size_t>(old)]->ReadValues();
  SheetVeto veto;
  if (!m_model->CheckPage(old, &veto)) {
    event.Veto();
    // wxGTK counts a refused change asked for by the program as made (and
    // may announce it): the book is put back on the page once the change
    // is over, and its announcement ignored till then.
    m_refused = true;
    CallAfter([this, old] {
      GetBookCtrl()->ChangeSelection(static_cast<size_t>(old));
      m_refused = false;
    });
    ShowVeto(veto);
  }
}

void MakeCatalogSheetBase::OnPageChanged(wxBookCtrlEvent& event) {
  const int page = event.GetSelection();
  // While a refused change is pending, the announced target page is not marked as shown.
  if (event.GetEventObject() != GetBookCtrl() || page < 0 || page >= kPageCount || m_refused) return;
  m_shown[static_cast<size_t>(page)] = true;
}

void MakeCatalogSheetBase::OnOK(wxCommandEvent&) {
  // The current page is remembered so a refusal switches pages only when the failing page is
  // another one.
  const int current = GetBookCtrl()->GetSelection();
  // Only shown pages are read. Panels never opened keep the values loaded from the preset and are
  // not stored.
  for (int page = 0; page < kPageCount; ++page)
    if (m_shown[static_cast<size_t>(page)]) m_pages[static_cast<size_t>(page)]->ReadValues();
  SheetVeto veto;
  // Apply checks every shown page before storing any, so a refusal leaves the preset untouched.
  if (!m_model->Apply(m_shown, &veto)) {
    if (veto.page != current) GetBookCtrl()->ChangeSelection(static_cast<size_t>(veto.page));
    ShowVeto(veto);
    return;
  }
  EndModal(wxID_OK);
}

void MakeCatalogSheetBase::ShowVeto(const SheetVeto& veto) {
  GetPrompter().Message(veto.text, veto.caption, MessageButtons::Ok, veto.icon);
  // A veto without a valid page shows only the message. FieldWindow may yield null, and then focus
  // is left where it is.
  if (veto.page < 0 || veto.page >= kPageCount) return;
  if (wxWindow* field = m_pages[static_cast<size_t>(veto.page)]->FieldWindow(veto.field)) field->SetFocus();
}

CMakeCatalogSheet::CMakeCatalogSheet(wxWindow* parent, MakeCatalogSetup& setup)
    : MakeCatalogSheetBase(parent, setup.target ? L"カタログの更新" : L"カタログの作成") {
  BuildPages(std::make_unique<MakeCatalogSheetModel>(setup));
}

CMakePresetSheet::CMakePresetSheet(wxWindow* parent, const wxString& title, const MakeCatalogPreset& preset,
                                   HDXDoc* doc)
    : MakeCatalogSheetBase(parent, title), m_preset(preset) {
  BuildPages(std::make_unique<MakeCatalogSheetModel>(m_preset, doc));
}

}  // namespace hdx
