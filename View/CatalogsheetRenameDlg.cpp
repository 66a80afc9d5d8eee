/*
 * Builds the bulk-rename dialog and keeps its preview in step with the inputs. Every edit of the
 * two texts and every click on the three check boxes reruns Preview, which asks NewNames for one
 * new name per catalog from a freshly built RenameRule and shows them in the second column, or the
 * old names when the rule fails, enabling OK only on success. OnOk computes the names again from
 * the current inputs and writes them into the catalogs before closing. ShowModal refills the list
 * from the catalogs added beforehand, so list row i and m_catalogs[i] always share an index.
 */
#include "View/CatalogsheetRenameDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Catalog/RenameRule.h"
#include "View/CustomListCtrl.h"

using hdx::RenameRule;

CCatalogsheetRenameDlg::CCatalogsheetRenameDlg(wxWindow* parent) : DialogBase(parent, L"名前の変更", true) {
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, L"検索文字:"), 0, wxALIGN_CENTER_VERTICAL);
  m_search = new wxTextCtrl(this, IDC_SEARCH, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
  grid->Add(m_search, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, L"置換文字:"), 0, wxALIGN_CENTER_VERTICAL);
  m_replacement = new wxTextCtrl(this, IDC_REPLACEMENT, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
  grid->Add(m_replacement, 1, wxEXPAND);
  Content()->Add(grid, 0, wxEXPAND);

  auto* boxes = new wxBoxSizer(wxHORIZONTAL);
  m_regex = new wxCheckBox(this, IDC_REGEX, L"正規表現");
  m_matchCase = new wxCheckBox(this, IDC_MATCH_CASE, L"小文字大文字を区別");
  m_extended = new wxCheckBox(this, IDC_EXTENDED, L"拡張書式");
  boxes->Add(m_regex);
  boxes->Add(m_matchCase, 0, wxLEFT, 12);
  boxes->Add(m_extended, 0, wxLEFT, 12);
  Content()->Add(boxes, 0, wxTOP, 8);
  m_status = new wxStaticText(this, IDC_STATUS, wxEmptyString, wxDefaultPosition, wxSize(420, -1),
                              wxST_NO_AUTORESIZE);
  Content()->Add(m_status, 0, wxEXPAND | wxTOP, 6);
  m_list = new CCustomListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(420, 180));
  Content()->Add(m_list, 1, wxEXPAND | wxTOP, 6);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 10);

  // Only the status line and the list grow with the dialog; OK and Cancel follow its bottom-right
  // corner.
  m_layout.AddControl(IDC_STATUS, fqx::kLayoutStretchRight);
  m_layout.AddControl(IDC_LIST, fqx::kLayoutStretchRight | fqx::kLayoutStretchDown);
  m_layout.AddControl(wxID_OK, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  m_layout.AddControl(wxID_CANCEL, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  FinishLayout(wxSize(260, 200));

  m_list->AppendColumn(L"変更前", ColumnAlign::Left, 100);
  m_list->AppendColumn(L"変更後", ColumnAlign::Left, 100);
  // Both columns start at 100 pixels and are split evenly here and again on every size change of
  // the list, so each takes half of the client width, e.g. a client 418 pixels wide gives 209 to
  // each.
  FitColumns();
  m_list->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // Skip lets the list still handle its own size event after the columns are refitted.
    e.Skip();
    FitColumns();
  });
  // The preview follows every keystroke, so an invalid pattern disables OK as soon as it is typed.
  for (wxTextCtrl* edit : {m_search, m_replacement}) edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Preview(); });
  for (wxCheckBox* box : {m_regex, m_matchCase, m_extended})
    box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Preview(); });
  // Only OK is bound here; nothing in this file writes names on Cancel.
  Bind(wxEVT_BUTTON, &CCatalogsheetRenameDlg::OnOk, this, wxID_OK);
}

void CCatalogsheetRenameDlg::FitColumns() {
  const int half = m_list->GetClientSize().GetWidth() / 2;
  m_list->SetColumnWidth(0, half);
  m_list->SetColumnWidth(1, half);
}

int CCatalogsheetRenameDlg::ShowModal() {
  // Both columns start with the current name, so the list is complete even before Preview runs.
  m_list->DeleteAllItems();
  for (size_t i = 0; i < m_catalogs.size(); ++i) {
    const long row = m_list->InsertItem(static_cast<long>(i), m_catalogs[i]->m_name);
    m_list->SetItemText(row, 1, m_catalogs[i]->m_name);
  }
  Preview();
  return DialogBase::ShowModal();
}

std::wstring CCatalogsheetRenameDlg::StatusText() const { return m_status->GetLabel().ToStdWstring(); }

RenameRule CCatalogsheetRenameDlg::BuildRule() const {
  RenameRule rule;
  rule.m_regex = m_regex->GetValue();
  // The box asks to match case, so the rule's flag is its inverse: unchecked means case is
  // ignored.
  rule.m_ignoreCase = !m_matchCase->GetValue();
  rule.m_extended = m_extended->GetValue();
  rule.m_search = m_search->GetValue().ToStdWstring();
  rule.m_replacement = m_replacement->GetValue().ToStdWstring();
  return rule;
}

bool CCatalogsheetRenameDlg::NewNames(std::vector<std::wstring>* names) {
  RenameRule rule = BuildRule();
  // A failed Prepare returns before `names` is cleared and leaves kInvalidPattern in the status
  // line.
  if (!rule.Prepare()) {
    m_status->SetLabel(kInvalidPattern);
    return false;
  }
  names->clear();
  for (const hdx::CatalogPtr& catalog : m_catalogs) {
    std::wstring renamed;
    if (!rule.Rename(catalog->m_name, &renamed)) {
      m_status->SetLabel(kMatcherGaveUp);
      return false;
    }
    names->push_back(std::move(renamed));
    // The counter goes up by one after each catalog, so each name is built with its position in
    // m_catalogs order; since every call builds a new rule, counting starts over on every preview
    // and on OK.
    ++rule.m_counter;
  }
  // Success clears a message left by an earlier failed attempt.
  m_status->SetLabel(wxEmptyString);
  return true;
}

void CCatalogsheetRenameDlg::Preview() {
  std::vector<std::wstring> names;
  const bool ok = NewNames(&names);
  for (size_t i = 0; i < m_catalogs.size(); ++i)
    m_list->SetItemText(static_cast<long>(i), 1, ok ? names[i] : m_catalogs[i]->m_name);
  m_list->Refresh();
  if (wxWindow* button = FindWindow(wxID_OK)) button->Enable(ok);
}

void CCatalogsheetRenameDlg::OnOk(wxCommandEvent&) {
  std::vector<std::wstring> names;
  // The names are recomputed rather than taken from the preview, so OK uses exactly the current
  // inputs; on failure the dialog stays open with the status line set.
  if (!NewNames(&names)) return;
  // Catalogs are renamed only after every new name was computed, so a failing name never leaves
  // some catalogs renamed and others not.
  for (size_t i = 0; i < m_catalogs.size(); ++i) m_catalogs[i]->m_name = names[i];
  EndModal(wxID_OK);
}
