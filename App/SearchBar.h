// The search bar: an editable combo box whose list is the search history,
// kept filled before it drops down (GTK sizes the list it shows before it
// reports the drop-down), and the buttons "次を検索" and
// "オプション". Enter in the field, or choosing an entry of the list, asks
// the main frame for the quick search (WM_APP_QUICK_SEARCH). UI thread only.
#pragma once

#include <wx/aui/auibar.h>

#include <string>
#include <vector>

#include "libfqx/thread/fqx_message_target.h"

class wxComboBox;
class MRUStringList;

class CSearchBar : public wxAuiToolBar {
 public:
  enum : int { IDC_SEARCH_COMBO = 1102 };
  static constexpr int kComboWidth = 300;

  // `frame` receives WM_APP_QUICK_SEARCH; `history` the list shown, which
  // must outlive the bar.
  CSearchBar(wxWindow* parent, fqx::MessageTargetId frame, const MRUStringList& history);

  // The chosen list entry when one is selected, else the field's text.
  std::wstring GetSearchText() const;
  // Selects the whole text and gives the field the focus.
  void FocusSearchText();
  wxComboBox* Combo() const { return m_combo; }
  // Empties the list and fills it from the history, newest first. The bar
  // does so itself when the history has changed, once the UI is idle.
  void RefillHistory();

 private:
  void RequestQuickSearch();

  wxComboBox* m_combo = nullptr;
  std::vector<std::wstring> m_listed;  // the history as the list shows it
  fqx::MessageTargetId m_frame;
  const MRUStringList& m_history;
};
