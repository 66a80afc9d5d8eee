/*
 * Builds a toolbar holding an editable combo box and two buttons, and keeps the combo's list in
 * step with the shared search history. Enter or picking a list entry sends WM_APP_QUICK_SEARCH to
 * the frame; the frame then reads the query back through GetSearchText. An idle handler compares
 * the listed copy with the history and refills the list only when they differ, so the list is
 * ready before it is opened.
 */
#include "App/SearchBar.h"

#include <wx/combobox.h>

#include "App/FrameCommandIds.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "util/MRUStringList.h"

CSearchBar::CSearchBar(wxWindow* parent, fqx::MessageTargetId frame, const MRUStringList& history)
    : wxAuiToolBar(parent, hdx::kSearchBarId, wxDefaultPosition, wxDefaultSize,
                   wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT | wxAUI_TB_GRIPPER),
      m_frame(frame),
      m_history(history) {
  // wxTE_PROCESS_ENTER makes Enter produce wxEVT_TEXT_ENTER instead of being handled by the dialog
  // or frame.
  m_combo = new wxComboBox(this, IDC_SEARCH_COMBO, wxString(), wxDefaultPosition, wxSize(kComboWidth, -1), 0,
                           nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
  m_combo->SetMargins(3, 3);
  AddControl(m_combo, L"検索");
  AddTool(hdx::ID_EDIT_FIND_NEXT, L"次を検索", wxNullBitmap, L"次を検索");
  AddTool(hdx::ID_SEARCH_OPTIONS, L"オプション", wxNullBitmap, L"オプション");
  // The AUI toolbar lays out its added controls and tools only when Realize runs.
  Realize();

  m_combo->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { RequestQuickSearch(); });
  m_combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { RequestQuickSearch(); });
  // The drop-down event comes after GTK has shown the list: filling it
  // then would show an empty strip.
  RefillHistory();
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    // Skipped so that other idle handlers of the window still get the event.
    event.Skip();
    // Compares whole vectors on each idle pass; a change in any entry, its order or the count
    // causes one refill, after which m_listed matches again.
    if (m_listed != m_history.Items()) RefillHistory();
  });
}

std::wstring CSearchBar::GetSearchText() const {
  const int selected = m_combo->GetSelection();
  // A selected entry wins over the field's text, so a search started from the list uses the full
  // entry.
  if (selected != wxNOT_FOUND) return m_combo->GetString(static_cast<unsigned>(selected)).ToStdWstring();
  return m_combo->GetValue().ToStdWstring();
}

void CSearchBar::FocusSearchText() {
  m_combo->SetFocus();
  m_combo->SelectAll();
}

void CSearchBar::RefillHistory() {
  // The typed text is saved first because Clear also empties the field.
  const wxString text = m_combo->GetValue();
  m_combo->Clear();
  m_listed = m_history.Items();
  for (const std::wstring& entry : m_listed) m_combo->Append(entry);
  // Clearing the selection makes GetSearchText return the field's text rather than whatever entry
  // now sits at the old index.
  m_combo->SetSelection(wxNOT_FOUND);
  // ChangeValue, unlike SetValue, emits no wxEVT_TEXT, so the refill itself does not look like
  // typing.
  m_combo->ChangeValue(text);
}

void CSearchBar::RequestQuickSearch() {
  fqx::MsgResult result = 0;
  // Only the message id matters here; both parameters are 0, and the result value is not used.
  fqx::DeliverMessage(m_frame, static_cast<uint32_t>(fqx::FrameMessage::WM_APP_QUICK_SEARCH), 0, 0, &result);
}
