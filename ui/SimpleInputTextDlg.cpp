#include "ui/SimpleInputTextDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

CSimpleInputTextDlg::CSimpleInputTextDlg(wxWindow* parent) : DialogBase(parent, wxString(), false) {
  Bind(wxEVT_BUTTON, &CSimpleInputTextDlg::OnOK, this, wxID_OK);
  // Once shown: the whole text selected, its end in view, the field focused.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    event.Skip();
    m_edit->SetFocus();
    m_edit->SetInsertionPointEnd();
    m_edit->SelectAll();
  });
}

int CSimpleInputTextDlg::ShowModal() {
  // The password style is fixed when the field is made, so the controls
  // are made here, from the fields as the caller left them.
  if (!m_edit) {
    SetTitle(m_caption);
    m_edit = new wxTextCtrl(this, IDC_EDIT_TEXT, m_text, wxDefaultPosition, wxDefaultSize,
                            m_password ? wxTE_PASSWORD : 0);
    Content()->Add(m_edit, 0, wxEXPAND | wxBOTTOM, 10);
    Content()->AddStretchSpacer();
    Content()->Add(MakeButtonRow({{wxID_OK, "OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND);
    FinishLayout(wxSize(186, 49));
  }
  return DialogBase::ShowModal();
}

void CSimpleInputTextDlg::OnOK(wxCommandEvent&) {
  m_text = m_edit->GetValue().ToStdWstring();
  EndModal(wxID_OK);
}
