/*
 * Shows the named column sets in a sorted choice list beside a text box of their comma-separated
 * keys, and passes every button to ColumnSetEditor, which holds copies of the sets. The choice
 * list is filled once from the editor and then kept in step by each handler: New inserts the new
 * name, and Delete removes the entry only after the editor removed the set. Handlers find a set by
 * the selected entry's text, never by its position. Only OK commits the copies to the caller's
 * vector.
 */
#include "Columns/ColumnSetDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "util/TextCompare.h"

CColumnSetDlg::CColumnSetDlg(wxWindow* parent, std::vector<hdx::ColumnSettingPtr>& sets)
    : DialogBase(parent, L"カラムセットの設定", true), m_target(sets), m_editor(sets, hdx::GetPrompter()) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, L"セット:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_combo = new wxChoice(this, IDC_COMBO_SET);
  row->Add(m_combo, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  const std::pair<int, const wchar_t*> buttons[] = {{IDC_BUTTON_NEW, L"新規"},
                                                    {IDC_BUTTON_DELETE, L"削除"},
                                                    {IDC_BUTTON_BROWSE, L"参照"},
                                                    {IDC_BUTTON_UPDATE, L"更新"}};
  for (const auto& [id, label] : buttons) row->Add(new wxButton(this, id, label), 0, wxLEFT, 4);
  Content()->Add(row, 0, wxEXPAND);
  Content()->Add(new wxStaticText(this, wxID_ANY, L"※項目はカンマ「,」で区切ってください"), 0, wxTOP, 8);
  m_text = new wxTextCtrl(this, IDC_EDIT_COLUMNS, wxString(), wxDefaultPosition, wxDefaultSize,
                          wxTE_MULTILINE | wxVSCROLL);
  Content()->Add(m_text, 1, wxEXPAND | wxTOP, 4);
  Content()->Add(MakeButtonRow({{wxID_OK, "OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 8);

  // Each name is inserted at its sorted place, so the list order does not depend on the order of
  // the sets.
  for (const hdx::ColumnSettingPtr& set : m_editor.Sets()) AddSorted(set->m_name);

  // On resize only the column text stretches; OK and Cancel follow the lower right corner.
  m_layout.AddControl(IDC_EDIT_COLUMNS, fqx::kLayoutStretchRight | fqx::kLayoutStretchDown);
  m_layout.AddControl(wxID_OK, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  m_layout.AddControl(wxID_CANCEL, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  FinishLayout(wxSize(306, 160));

  Bind(wxEVT_CHOICE, &CColumnSetDlg::OnSelChangeSet, this, IDC_COMBO_SET);
  Bind(wxEVT_BUTTON, &CColumnSetDlg::OnNew, this, IDC_BUTTON_NEW);
  Bind(wxEVT_BUTTON, &CColumnSetDlg::OnDelete, this, IDC_BUTTON_DELETE);
  Bind(wxEVT_BUTTON, &CColumnSetDlg::OnBrowse, this, IDC_BUTTON_BROWSE);
  Bind(wxEVT_BUTTON, &CColumnSetDlg::OnUpdateSet, this, IDC_BUTTON_UPDATE);
  Bind(wxEVT_BUTTON, &CColumnSetDlg::OnOK, this, wxID_OK);
}

int CColumnSetDlg::AddSorted(const wxString& name) {
  // The list is sorted, so an entry's position is not the set's place in
  // the working list: the handlers go by the entry's text.
  const std::wstring text = name.ToStdWstring();
  unsigned at = 0;
  while (at < m_combo->GetCount() && CompareAsciiNoCase(m_combo->GetString(at).ToStdWstring(), text) <= 0) ++at;
  return m_combo->Insert(name, at);
}

std::wstring CColumnSetDlg::SelectedName() const {
  const int selected = m_combo->GetSelection();
  return selected == wxNOT_FOUND ? std::wstring() : m_combo->GetString(static_cast<unsigned>(selected)).ToStdWstring();
}

void CColumnSetDlg::OnSelChangeSet(wxCommandEvent&) {
  if (m_combo->GetSelection() == wxNOT_FOUND) return;
  // Cleared first so that a name with no matching set leaves the box empty; ChangeValue sends no
  // text-change event.
  m_text->ChangeValue(wxString());
  if (const hdx::ColumnSettingPtr set = m_editor.FindSet(SelectedName())) {
    m_text->ChangeValue(ColumnSetEditor::BuildColumnText(*set));
  }
}

void CColumnSetDlg::OnNew(wxCommandEvent&) {
  std::wstring name;
  // The current text becomes the new set's columns; a cancelled name or a refused text leaves the
  // list as it is.
  if (!m_editor.NewSet(m_text->GetValue().ToStdWstring(), &name)) return;
  m_combo->SetSelection(AddSorted(name));
  if (const hdx::ColumnSettingPtr set = m_editor.FindSet(name)) {
    m_text->ChangeValue(ColumnSetEditor::BuildColumnText(*set));
  }
}

void CColumnSetDlg::OnDelete(wxCommandEvent&) {
  const int selected = m_combo->GetSelection();
  if (selected == wxNOT_FOUND) return;
  // The position is taken before the editor asks, so the entry removed is the one whose name was
  // deleted.
  if (m_editor.DeleteSet(SelectedName())) m_combo->Delete(static_cast<unsigned>(selected));
}

void CColumnSetDlg::OnBrowse(wxCommandEvent&) {
  const int chosen = hdx::GetPrompter().PopupMenu(ColumnSetEditor::BrowseMenu());
  // Menu ids are kind + 1, so a value of 0 or less means the menu closed without a choice.
  if (chosen <= 0) return;
  m_text->ChangeValue(ColumnSetEditor::AppendColumnKey(m_text->GetValue().ToStdWstring(), chosen - 1));
}

void CColumnSetDlg::OnUpdateSet(wxCommandEvent&) {
  if (m_combo->GetSelection() == wxNOT_FOUND) return;
  // A refused text has already been shown in a message box, so the result is not used.
  m_editor.UpdateSet(SelectedName(), m_text->GetValue().ToStdWstring());
}

void CColumnSetDlg::OnOK(wxCommandEvent&) {
  // Cancel skips this call, so m_target keeps the sets it had.
  m_editor.Commit(m_target);
  EndModal(wxID_OK);
}
