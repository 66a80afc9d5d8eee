/*
 * Builds the query dialog and handles its two buttons. The insert button pops up the query insert
 * menu and puts the chosen text in place of the editor's selection. OK parses the typed text and
 * closes only when it parses. On a parse error, the parser's error span is mapped back onto the
 * typed text so the bad fragment is selected.
 */
#include "Search/QuerySearchDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Main/Prompter.h"
#include "Search/QueryDialogText.h"
#include "Search/QueryParser.h"
#include "Search/QueryStatus.h"

CQuerySearchDlg::CQuerySearchDlg(wxWindow* parent, const std::wstring& text, bool editMode)
    : DialogBase(parent, L"クエリー検索", true), m_text(text) {
  wxBoxSizer* content = Content();
  content->Add(new wxButton(this, IDC_INSERT, L"参照"), 0, wxBOTTOM, 6);
  m_editor = new wxTextCtrl(this, IDC_QUERY, L"", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
  content->Add(m_editor, 1, wxEXPAND | wxBOTTOM, 6);
  content->Add(MakeButtonRow({{wxID_OK, editMode ? L"OK" : L"検索"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND);
  // The editor grows with the dialog, and both buttons follow its bottom-right corner.
  m_layout.AddControl(IDC_QUERY, fqx::kLayoutStretchRight | fqx::kLayoutStretchDown);
  m_layout.AddControl(wxID_OK, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  m_layout.AddControl(wxID_CANCEL, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  FinishLayout(wxSize(260, 140));

  m_editor->ChangeValue(text);
  m_editor->SelectAll();
  m_editor->SetFocus();
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnInsert(); }, IDC_INSERT);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnAccept(); }, wxID_OK);
}

void CQuerySearchDlg::OnInsert() {
  const hdx::QueryInsertMenu menu = hdx::BuildQueryInsertMenu();
  const std::wstring insert = menu.InsertText(hdx::GetPrompter().PopupMenu(menu.entries));
  // An empty insert text leaves the editor and its selection untouched.
  if (insert.empty()) return;
  long from = 0, to = 0;
  m_editor->GetSelection(&from, &to);
  m_editor->Replace(from, to, insert);
  // The caret goes after the inserted text: with from 5 and "$.Size" (6 characters), it lands at
  // 11.
  m_editor->SetInsertionPoint(from + static_cast<long>(insert.size()));
  m_editor->SetFocus();
}

void CQuerySearchDlg::OnAccept() {
  const std::wstring typed = m_editor->GetValue().ToStdWstring();
  ParsedQuery query;
  if (!QuerySearch(query, QueryTextForParsing(typed))) {
    hdx::GetPrompter().Message(kQuerySyntaxErrorText, L"", hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
    const QueryParseStatus& status = query.m_status;
    // The parser's positions refer to the text converted for parsing, so both ends are mapped back
    // to positions in the typed text.
    const size_t from = hdx::TypedQueryPosition(typed, status.position);
    const size_t to = hdx::TypedQueryPosition(typed, status.position + status.length);
    m_editor->SetSelection(static_cast<long>(from), static_cast<long>(to));
    m_editor->SetFocus();
    return;
  }
  // The text is kept as typed, not in its converted form.
  m_text = typed;
  EndModal(wxID_OK);
}
