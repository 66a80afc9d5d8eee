// What the search dialog and the narrowing dialog share: the search text
// with the history, the mode, the two switches, the target radios and the
// check-box list of the target's rows (SearchTargetRows.h) with "全て選択"
// and "リセット", and the "検索" and "キャンセル" buttons. The dialogs build
// these in order, with controls of their own in between. UI thread only.
#pragma once

#include <string>

#include "Main/SearchSettings.h"
#include "ui/DialogBase.h"

class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxComboBox;
class wxRadioButton;

class CSearchFormDlg : public DialogBase {
 public:
  enum : int {
    IDC_TEXT = 1024,
    IDC_MODE = 1157,
    IDC_IGNORE_CASE = 1029,
    IDC_IGNORE_WIDTH = 1111,
    IDC_TARGET_ITEMS = 1113,
    IDC_TARGET_CATALOGS = 1114,
    IDC_ROWS = 1130,
    IDC_SELECT_ALL = 1121,
    IDC_RESET = 1239,
    IDC_SEARCH = 1033,
  };

  wxCheckListBox* Rows() const { return m_rows; }
  // 0 items, 1 catalogs, as the radios say.
  int Target() const;

 protected:
  CSearchFormDlg(wxWindow* parent, const wxString& title);

  void AddTextControls();
  void AddTargetControls();
  void AddButtons();

  // Opening: the history (most recent first) with the settings' text all
  // selected and focused, the mode, switches 0 and 1, the target's radio
  // and its rows ticked from the switches.
  void ShowSettings(const SearchSettings& settings, int target);
  // The rows of `target`, ticked from `options` or, without, none.
  void FillRows(int target, const SearchOptions* options);

  std::wstring Text() const;
  int Mode() const;
  // Shows "検索文字を入力してください" and focuses the text when it is
  // empty; true when refused.
  bool RefuseEmptyText();
  // Text, mode, switches 0 and 1, the target and the rows' switches into
  // `settings`; the switches the target shows no row for keep their values.
  void ReadSettings(SearchSettings& settings) const;

  wxComboBox* m_text = nullptr;
  wxChoice* m_mode = nullptr;
  wxCheckBox* m_ignoreCase = nullptr;
  wxCheckBox* m_ignoreWidth = nullptr;
  wxRadioButton* m_targetItems = nullptr;
  wxRadioButton* m_targetCatalogs = nullptr;
  wxCheckListBox* m_rows = nullptr;

 private:
  int m_rowsTarget = 0;
};
