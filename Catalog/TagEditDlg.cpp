/*
 * Edits a tag text in a single-line field. ShowModal loads m_tags into the field, and the Tag
 * button replaces the field with the result of PickTagFromMenu. OK stores the field back into
 * m_tags with its ideographic spaces turned into blanks and ends the dialog, so only OK writes
 * m_tags.
 */
#include "Catalog/TagEditDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Catalog/TagMenu.h"

CTagEditDlg::CTagEditDlg(wxWindow* parent) : DialogBase(parent, L"タグ", false) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_edit = new wxTextCtrl(this, IDC_TAGS, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  row->Add(m_edit, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(new wxButton(this, IDC_TAG_MENU, L"Tag"), 0, wxLEFT, 6);
  Content()->Add(row, 0, wxEXPAND);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 10);
  FinishLayout(wxSize(200, 40));
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_edit->SetValue(PickTagFromMenu(m_edit->GetValue().ToStdWstring())); },
       IDC_TAG_MENU);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_tags = BlankIdeographicSpaces(m_edit->GetValue().ToStdWstring());
    EndModal(wxID_OK);
  }, wxID_OK);
}

int CTagEditDlg::ShowModal() {
  // Loaded here, since the caller sets m_tags after construction.
  m_edit->SetValue(m_tags);
  return DialogBase::ShowModal();
}
