// The one-line text dialog: the caller sets the caption, the starting text
// and the password switch, runs it modally and on OK reads the text.
#pragma once

#include <string>

#include "ui/DialogBase.h"

class wxTextCtrl;

class CSimpleInputTextDlg : public DialogBase {
 public:
  enum : int { IDC_EDIT_TEXT = 1115 };

  explicit CSimpleInputTextDlg(wxWindow* parent);

  // Builds the controls from the fields, then runs the dialog.
  int ShowModal() override;

  std::wstring m_caption;
  std::wstring m_text;  // in and, on OK, out
  int m_password = 0;   // non-zero: the text is hidden as typed

 private:
  void OnOK(wxCommandEvent& event);

  wxTextCtrl* m_edit = nullptr;
};
