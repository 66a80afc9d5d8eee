/*
 * Builds a dialog with a label, a drop-down list filled from `entries` and an OK/cancel row, and
 * on OK records the selected index; the two import dialogs below differ only in title, label,
 * entries and size.
 */
#include "SaveLoad/ImportChoiceDlg.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace hdx {

ImportChoiceDlg::ImportChoiceDlg(wxWindow* parent, const wchar_t* title, const wchar_t* label,
                                 const std::vector<const wchar_t*>& entries, const wxSize& dialogUnits)
    : DialogBase(parent, title, false) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_choice = new wxChoice(this, IDC_CHOICE);
  for (const wchar_t* entry : entries) m_choice->Append(entry);
  // Entry 0 is preselected, so pressing OK without touching the list chooses the first entry
  // (comma, or the first program).
  m_choice->SetSelection(0);
  row->Add(m_choice, 1, wxALIGN_CENTER_VERTICAL);
  Content()->Add(row, 0, wxEXPAND | wxBOTTOM, 10);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND);
  FinishLayout(dialogUnits);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        // GetSelection returns -1 when nothing is selected; the clamp keeps Chosen at 0 or above,
        // so Program() never drops below 1.
        m_chosen = std::max(0, m_choice->GetSelection());
        EndModal(wxID_OK);
      },
      wxID_OK);
}

}  // namespace hdx

CImportCsvOptionDlg::CImportCsvOptionDlg(wxWindow* parent)
    : ImportChoiceDlg(parent, L"Csv オプション", L"区切り文字:", {L"カンマ(,)", L"タブ"}, wxSize(186, 44)) {}

CImportCsvAppDlg::CImportCsvAppDlg(wxWindow* parent)
    : ImportChoiceDlg(parent, L"import(application)", L"アプリケーション:", {L"Virtual CD-ROM Case", L"MediaStencil"},
                      wxSize(186, 57)) {}
