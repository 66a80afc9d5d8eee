// The query dialog ("クエリー検索", template 331): a resizable multi-line
// query text with the insert menu "参照". The button "検索" (or "OK" in edit
// mode) accepts a text that parses, its line breaks read as blanks, and
// keeps it as typed; a text that does not parse shows "構文エラー" with its
// bad fragment selected and the dialog stays. UI thread only.
#pragma once

#include <string>

#include "ui/DialogBase.h"

class wxTextCtrl;

class CQuerySearchDlg : public DialogBase {
 public:
  enum : int { IDD = 331, IDC_QUERY = 1115, IDC_INSERT = 1121 };

  // `text` is the initial query text; with `editMode` the button reads "OK".
  CQuerySearchDlg(wxWindow* parent, const std::wstring& text, bool editMode);

  // The accepted text, after wxID_OK.
  const std::wstring& QueryText() const { return m_text; }
  wxTextCtrl* Editor() const { return m_editor; }

  void OnInsert();
  void OnAccept();

 private:
  std::wstring m_text;
  wxTextCtrl* m_editor = nullptr;
};
