/*
 * Builds the search form's controls in three steps, then moves values between them and a
 * SearchSettings. ShowSettings fills the controls from the settings and the search history, and
 * FillRows rebuilds the check list for one target. ReadSettings writes the text, mode, switches
 * and row ticks back through ApplySearchTargetTicks. Clicking a radio rebuilds the list with
 * nothing ticked. m_rowsTarget remembers which target the list was built for, so ReadSettings
 * matches each tick to the row it was shown on.
 */
#include "Search/SearchFormDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "Search/SearchTargetRows.h"
#include "util/MRUStringList.h"

namespace {

constexpr wchar_t kEmptyTextMessage[] = L"検索文字を入力してください";
// The labels are appended in this order, so the choice's selection index is the mode number 0, 1
// or 2 that ShowSettings and Mode use.
const wchar_t* const kModeLabels[3] = {L"標準", L"ワイルドカード", L"正規表現"};

}  // namespace

CSearchFormDlg::CSearchFormDlg(wxWindow* parent, const wxString& title) : DialogBase(parent, title, false) {}

void CSearchFormDlg::AddTextControls() {
  wxBoxSizer* content = Content();
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // The text box takes all spare width (proportion 1) and the mode choice keeps its natural width;
  // the width of 150 is in dialog units, so it scales with the dialog font.
  m_text = new wxComboBox(this, IDC_TEXT, L"", wxDefaultPosition, ConvertDialogToPixels(wxSize(150, -1)));
  m_mode = new wxChoice(this, IDC_MODE);
  for (const wchar_t* label : kModeLabels) m_mode->Append(label);
  row->Add(m_text, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(m_mode, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  content->Add(row, 0, wxEXPAND | wxBOTTOM, 6);
  m_ignoreCase = new wxCheckBox(this, IDC_IGNORE_CASE, L"大文字と小文字を無視する");
  m_ignoreWidth = new wxCheckBox(this, IDC_IGNORE_WIDTH, L"半角と全角を無視する");
  content->Add(m_ignoreCase, 0, wxBOTTOM, 4);
  content->Add(m_ignoreWidth, 0, wxBOTTOM, 6);
}

void CSearchFormDlg::AddTargetControls() {
  wxBoxSizer* content = Content();
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  // wxRB_GROUP on the first radio starts the group, so the two radios exclude each other.
  m_targetItems =
      new wxRadioButton(this, IDC_TARGET_ITEMS, L"カタログのアイテム", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_targetCatalogs = new wxRadioButton(this, IDC_TARGET_CATALOGS, L"カタログ");
  radios->Add(m_targetItems);
  radios->Add(m_targetCatalogs, 0, wxLEFT, 12);
  content->Add(radios, 0, wxBOTTOM, 4);
  m_rows = new wxCheckListBox(this, IDC_ROWS, wxDefaultPosition, ConvertDialogToPixels(wxSize(-1, 90)));
  content->Add(m_rows, 1, wxEXPAND | wxBOTTOM, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_SELECT_ALL, L"全て選択"));
  buttons->Add(new wxButton(this, IDC_RESET, L"リセット"), 0, wxLEFT, 6);
  content->Add(buttons, 0, wxBOTTOM, 6);

  // Select All and Reset share this; it ticks or clears every row now in the list, for whichever
  // target the list shows.
  const auto tickAll = [this](bool tick) {
    for (unsigned i = 0; i < m_rows->GetCount(); ++i) m_rows->Check(i, tick);
  };
  Bind(
      wxEVT_BUTTON, [tickAll](wxCommandEvent&) { tickAll(true); }, IDC_SELECT_ALL);
  Bind(
      wxEVT_BUTTON, [tickAll](wxCommandEvent&) { tickAll(false); }, IDC_RESET);
  // Switching target rebuilds the rows with none ticked because no options are passed; the other
  // target's switches stay in the settings, since ReadSettings writes only the shown target's
  // rows.
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { FillRows(0, nullptr); }, IDC_TARGET_ITEMS);
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { FillRows(1, nullptr); }, IDC_TARGET_CATALOGS);
}

void CSearchFormDlg::AddButtons() {
  Content()->Add(MakeButtonRow({{IDC_SEARCH, L"検索"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND);
}

// Before AddTargetControls has run, the radio is null and the target reads as 0, items.
int CSearchFormDlg::Target() const { return m_targetCatalogs && m_targetCatalogs->GetValue() ? 1 : 0; }

void CSearchFormDlg::ShowSettings(const SearchSettings& settings, int target) {
  const SearchOptions& options = settings.m_options;
  m_ignoreCase->SetValue(options.m_switches[SearchOptions::kIgnoreCase] != 0);
  m_ignoreWidth->SetValue(options.m_switches[SearchOptions::kIgnoreWidth] != 0);
  // A mode outside 0..2 selects the first entry instead of leaving the choice empty.
  m_mode->SetSelection(settings.m_mode >= 0 && settings.m_mode < 3 ? settings.m_mode : 0);
  m_text->Clear();
  // Clear empties the drop-down first; SetValue then puts the settings' text into the edit field
  // after the history entries are in.
  for (const std::wstring& entry : GetSys().searchHistory.Items()) m_text->Append(entry);
  m_text->SetValue(settings.m_text);
  m_text->SelectAll();
  m_text->SetFocus();
  (target == 1 ? m_targetCatalogs : m_targetItems)->SetValue(true);
  FillRows(target, &options);
}

void CSearchFormDlg::FillRows(int target, const SearchOptions* options) {
  // Recorded so ReadSettings later maps the ticks onto the same rows this list was built from.
  m_rowsTarget = target;
  m_rows->Clear();
  const std::vector<SearchTargetRow> rows = SearchTargetRows(target);
  const std::vector<bool> ticks = options ? SearchTargetTicks(target, *options) : std::vector<bool>();
  for (size_t r = 0; r < rows.size(); ++r) {
    m_rows->Append(rows[r].label);
    // The ticks vector is empty without options or may be shorter than the rows; rows past its end
    // stay unticked.
    if (r < ticks.size() && ticks[r]) m_rows->Check(static_cast<unsigned>(r));
  }
}

std::wstring CSearchFormDlg::Text() const { return m_text->GetValue().ToStdWstring(); }

// GetSelection gives wxNOT_FOUND (-1) when nothing is selected; that reads as mode 0.
int CSearchFormDlg::Mode() const { return m_mode->GetSelection() < 0 ? 0 : m_mode->GetSelection(); }

bool CSearchFormDlg::RefuseEmptyText() {
  // Only a text of length zero is refused; a text of blanks passes.
  if (!Text().empty()) return false;
  hdx::GetPrompter().Message(kEmptyTextMessage, L"Warning", hdx::MessageButtons::Ok, hdx::MessageIcon::Warning);
  m_text->SetFocus();
  return true;
}

void CSearchFormDlg::ReadSettings(SearchSettings& settings) const {
  settings.m_text = Text();
  settings.m_mode = Mode();
  SearchOptions& options = settings.m_options;
  options.m_switches[SearchOptions::kIgnoreCase] = m_ignoreCase->GetValue() ? 1 : 0;
  options.m_switches[SearchOptions::kIgnoreWidth] = m_ignoreWidth->GetValue() ? 1 : 0;
  std::vector<bool> ticks;
  for (unsigned i = 0; i < m_rows->GetCount(); ++i) ticks.push_back(m_rows->IsChecked(i));
  // Writes only the switches of the target the list was built for; indexes follow
  // SearchTargetRows(m_rowsTarget) by position.
  ApplySearchTargetTicks(m_rowsTarget, ticks, options);
}
