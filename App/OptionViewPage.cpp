/*
 * Builds the view page: a font choice with its label, two spacing edits with spin buttons, six
 * check boxes, and the column-width list with its edit. The font and width buttons write into the
 * model's ViewPageData at once, and ShowFont and ShowWidth refresh the label and the edit from the
 * model after each selection or change. StoreFields copies only the spacing edits and the check
 * boxes, and refuses spacing outside 0 to 10.
 */
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gdicmn.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "App/OptionPages.h"
#include "Main/Prompter.h"
#include "util/FontConvert.h"

using namespace hdx;

namespace {

// Largest point size a chosen font keeps; OnChooseFont holds any larger choice to it.
constexpr int kMaxFontPoints = 30;

// Ties a check box's ID and label to the ViewPageData field it shows. The member pointer lets one
// loop load all six boxes and another store them.
struct CheckLine {
  int id;
  const wchar_t* text;
  int32_t ViewPageData::*field;
};

// The first four boxes go on the page and the last two into the search-result box; the constructor
// and StoreFields both depend on this order by index.
const CheckLine kChecks[] = {
    {COptionViewSettingPage::IDC_SAVE_WIDTH, L"カラム幅を保存する", &ViewPageData::saveColumnWidth},
    {COptionViewSettingPage::IDC_GRID, L"グリッドを表示する", &ViewPageData::showFileListGrid},
    {COptionViewSettingPage::IDC_SIMPLE_ICON, L"簡易アイコンで表示する", &ViewPageData::enableSimpleIcon},
    {COptionViewSettingPage::IDC_FOLDER_SIZE, L"フォルダーのサイズを表示する", &ViewPageData::showFolderSize},
    {COptionViewSettingPage::IDC_RESULT_GRID, L"グリッドを表示する", &ViewPageData::showGridOnSearchResultPanel},
    {COptionViewSettingPage::IDC_RESULT_TOOLBAR, L"ツールバーを表示する", &ViewPageData::searchResultShowToolBar},
};

// A whole signed number and nothing else, as the dialog exchange reads one.
bool ParseInt(const wxString& text, int* value) {
  // Blanks at both ends are stripped first, so " 7 " reads as 7.
  const std::wstring s = text.Strip(wxString::both).ToStdWstring();
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  // The check below refuses any text left after the digits, such as "7px", and any value outside
  // the int32 range.
  const long v = std::wcstol(s.c_str(), &end, 10);
  if (*end != L'\0' || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

// A spacing edit with its spin buttons, 0 to 10.
wxTextCtrl* AddSpacing(wxWindow* page, wxSizer* sizer, const wchar_t* label, int editId, int spinId, int value) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(page, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  // The edit shows the model's value as given, even outside 0 to 10, and StoreFields will then
  // refuse it.
  auto* edit = new wxTextCtrl(page, editId, std::to_wstring(value), wxDefaultPosition, wxSize(48, -1));
  row->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
  auto* spin = new wxSpinButton(page, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  spin->SetRange(0, 10);
  // The spin button cannot hold an out-of-range value, so it starts at 0 instead. For a value of
  // 15, the first up-click puts 1 in the edit.
  spin->SetValue(value >= 0 && value <= 10 ? value : 0);
  row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
  row->Add(new wxStaticText(page, wxID_ANY, L"px(0 .. 10)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  // Only spin-to-edit is wired. Typing in the edit does not move the spin button, so after typing
  // 8 an up-click goes on from the spin's own position.
  spin->Bind(wxEVT_SPIN, [edit](wxSpinEvent& e) { edit->SetValue(std::to_wstring(e.GetPosition())); });
  sizer->Add(row, 0, wxBOTTOM, 6);
  return edit;
}

}  // namespace

COptionViewSettingPage::COptionViewSettingPage(wxWindow* parent, OptionSheetModel& model)
    : COptionPage(parent, model) {
  const ViewPageData& data = m_model.view;
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);

  auto* fontRow = new wxBoxSizer(wxHORIZONTAL);
  fontRow->Add(new wxStaticText(this, wxID_ANY, L"フォント:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_fontList = new wxChoice(this, IDC_FONT_LIST);
  for (const wchar_t* name : kFontNames) m_fontList->Append(name);
  m_fontList->SetSelection(kFileListFont);
  fontRow->Add(m_fontList, 1);
  left->Add(fontRow, 0, wxEXPAND | wxBOTTOM, 4);
  m_fontLabel = new wxStaticText(this, IDC_FONT_LABEL, wxString());
  left->Add(m_fontLabel, 0, wxEXPAND | wxBOTTOM, 4);
  auto* fontButtons = new wxBoxSizer(wxHORIZONTAL);
  auto* choose = new wxButton(this, IDC_FONT_CHOOSE, L"選択...");
  auto* all = new wxButton(this, IDC_FONT_ALL, L"全てのフォントを設定");
  fontButtons->Add(choose, 0, wxRIGHT, 4);
  fontButtons->Add(all);
  left->Add(fontButtons, 0, wxBOTTOM, 10);
  m_lineHeight = AddSpacing(this, left, L"行間:", IDC_LINE_HEIGHT, IDC_LINE_HEIGHT_SPIN, data.lineHeight);
  m_treeSpace = AddSpacing(this, left, L"ツリーの行間:", IDC_TREE_SPACE, IDC_TREE_SPACE_SPIN, data.treeItemHeightSpace);
  for (int i = 0; i < 4; ++i) {
    m_checks[i] = new wxCheckBox(this, kChecks[i].id, kChecks[i].text);
    left->Add(m_checks[i], 0, wxBOTTOM, 4);
  }
  auto* results = new wxStaticBoxSizer(wxVERTICAL, this, L"検索結果パネル");
  for (int i = 4; i < 6; ++i) {
    // The two boxes are children of the static box, which wxStaticBoxSizer needs in order to place
    // them inside the group.
    m_checks[i] = new wxCheckBox(results->GetStaticBox(), kChecks[i].id, kChecks[i].text);
    results->Add(m_checks[i], 0, wxALL, 2);
  }
  left->Add(results, 0, wxEXPAND | wxTOP, 4);
  // Any non-zero field shows as checked; StoreFields writes back 1 or 0.
  for (int i = 0; i < 6; ++i) m_checks[i]->SetValue(data.*kChecks[i].field != 0);
  columns->Add(left, 0, wxEXPAND | wxRIGHT, 12);

  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(this, wxID_ANY, L"カラム幅:"), 0, wxBOTTOM, 4);
  m_widthList = new wxListBox(this, IDC_WIDTH_LIST, wxDefaultPosition, wxSize(240, 200));
  for (const WidthEntry& entry : kWidthEntries) m_widthList->Append(entry.text);
  right->Add(m_widthList, 1, wxEXPAND | wxBOTTOM, 4);
  auto* widthRow = new wxBoxSizer(wxHORIZONTAL);
  m_width = new wxTextCtrl(this, IDC_WIDTH, wxString(), wxDefaultPosition, wxSize(60, -1));
  widthRow->Add(m_width, 0, wxALIGN_CENTER_VERTICAL);
  widthRow->Add(new wxStaticText(this, wxID_ANY, L"px"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  widthRow->Add(new wxStaticText(this, wxID_ANY, L"( -1: 自動調整 )"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  auto* apply = new wxButton(this, IDC_WIDTH_APPLY, L"適用");
  widthRow->Add(apply, 0, wxLEFT, 6);
  right->Add(widthRow, 0, wxBOTTOM, 4);
  auto* reset = new wxButton(this, IDC_WIDTH_RESET, L"すべて初期化");
  right->Add(reset, 0);
  columns->Add(right, 1, wxEXPAND);

  // A row must be selected before ShowWidth runs, because ShowWidth does nothing without a
  // selection.
  m_widthList->SetSelection(0);
  ShowFont();
  ShowWidth();
  m_fontList->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowFont(); });
  m_widthList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowWidth(); });
  choose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChooseFont(); });
  all->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAllFonts(); });
  apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApplyWidth(); });
  reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetWidths(); });
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(columns, 1, wxEXPAND | wxALL, 10);
  SetSizer(outer);
}

void COptionViewSettingPage::ShowFont() {
  const int selected = m_fontList->GetSelection();
  if (selected < 0) return;
  const LogFontW& font = m_model.view.fonts[static_cast<size_t>(selected)];
  const int points = LogFontPoints(font);
  // The label reads like "<face>, 9 pt", with the points worked out from the font's height.
  m_fontLabel->SetLabel(font.lfFaceName + L", " + std::to_wstring(points) + L" pt");
}

void COptionViewSettingPage::ShowWidth() {
  const int selected = m_widthList->GetSelection();
  if (selected < 0) return;
  // Width maps the list row through kWidthEntries to its cell; for example, row 1 shows
  // widths[0][10].
  m_width->SetValue(std::to_wstring(m_model.view.Width(selected)));
}

void COptionViewSettingPage::OnChooseFont() {
  const int selected = m_fontList->GetSelection();
  if (selected < 0) return;
  LogFontW font = m_model.view.fonts[static_cast<size_t>(selected)];
  // A cancelled dialog leaves the model as it was.
  if (!GetPrompter().ChooseFont(&font)) return;
  // The sizes offered end at 30 points; this desktop's dialog offers more,
  // and a larger choice is held to that.
  if (LogFontPoints(font) > kMaxFontPoints) font.lfHeight = LogFontHeightOfPoints(kMaxFontPoints);
  m_model.view.fonts[static_cast<size_t>(selected)] = font;
  ShowFont();
}

void COptionViewSettingPage::OnAllFonts() {
  const int selected = m_fontList->GetSelection();
  if (selected < 0) return;
  const LogFontW font = m_model.view.fonts[static_cast<size_t>(selected)];
  // All six fonts, the selected one included, become the selected font, so the label needs no
  // refresh.
  m_model.view.fonts.fill(font);
}

void COptionViewSettingPage::OnApplyWidth() {
  const int selected = m_widthList->GetSelection();
  int width = 0;
  if (selected < 0) return;
  // An edit that holds no number counts as 0, as the number read of old.
  if (!ParseInt(m_width->GetValue(), &width)) width = 0;
  // The width goes into the model at once with no range check, so any whole number, negatives
  // included, is kept.
  m_model.view.Width(selected) = width;
}

void COptionViewSettingPage::OnResetWidths() {
  // Any answer other than Yes leaves the widths alone.
  if (GetPrompter().Message(L"すべてのカラム幅を初期化（-1:自動調整）に設定します。よろしいですか？", L"Warning",
                            MessageButtons::YesNo, MessageIcon::Warning) != MessageAnswer::Yes)
    return;
  m_model.view.ResetWidths();
  // Refreshing the edit makes it show -1 for the selected row.
  ShowWidth();
  GetPrompter().Message(L"初期化しました。", L"Information", MessageButtons::Ok, MessageIcon::Information);
}

bool COptionViewSettingPage::StoreFields() {
  int lineHeight = 0, treeSpace = 0;
  // Both edits are checked before anything is written, so a refused value leaves this page's part
  // of the model unchanged.
  for (auto [edit, value] : {std::pair{m_lineHeight, &lineHeight}, std::pair{m_treeSpace, &treeSpace}}) {
    if (!ParseInt(edit->GetValue(), value) || !IsLineSpacingValid(*value)) {
      // The first bad edit gets the focus with its text selected, and returning false keeps the
      // sheet open on this page.
      GetPrompter().Message(LineSpacingRangeMessage(), L"", MessageButtons::Ok, MessageIcon::Warning);
      edit->SetFocus();
      edit->SelectAll();
      return false;
    }
  }
  ViewPageData& data = m_model.view;
  data.lineHeight = lineHeight;
  data.treeItemHeightSpace = treeSpace;
  for (int i = 0; i < 6; ++i) data.*kChecks[i].field = m_checks[i]->GetValue() ? 1 : 0;
  return true;
}
