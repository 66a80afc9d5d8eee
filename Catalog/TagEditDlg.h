// The tag dialog: a blank-separated tag text, edited by hand or through the
// document's tag menu. Set m_tags, ShowModal(), read m_tags after OK (its
// ideographic spaces made blanks). UI thread only.
#pragma once

#include <string>

#include "ui/DialogBase.h"

class wxTextCtrl;

class CTagEditDlg : public DialogBase {
 public:
  enum : int { IDD = 250, IDC_TAGS = 1256, IDC_TAG_MENU = 1121 };

  explicit CTagEditDlg(wxWindow* parent);
  int ShowModal() override;

  std::wstring m_tags;

 private:
  wxTextCtrl* m_edit = nullptr;
};
