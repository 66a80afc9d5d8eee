/*
 * Colour page of the options sheet. Selecting a pair enables only the text and back buttons that
 * pair can edit. A chosen colour is written straight into the model's colour set, and applying a
 * theme replaces the set through the model. The preview panel is repainted after each change.
 * StoreFields copies only the split-bar checkbox, because colour edits are already in the model.
 */
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "App/OptionPages.h"
#include "Main/Prompter.h"
#include "ui/WxColours.h"
#include "util/FontConvert.h"

using namespace hdx;

namespace {

// Indices in the colour set whose back colours the preview uses for odd and even list rows.
constexpr int kOddRows = 6;
constexpr int kEvenRows = 7;
// The preview draws no sample text for pairs with a higher index.
constexpr int kLastWithText = 11;

}  // namespace

COptionColorPage::COptionColorPage(wxWindow* parent, OptionSheetModel& model) : COptionPage(parent, model) {
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  m_pairs = new wxListBox(this, IDC_PAIR_LIST, wxDefaultPosition, wxSize(260, 260));
  for (const wchar_t* name : kColorPairNames) m_pairs->Append(name);
  columns->Add(m_pairs, 1, wxEXPAND | wxRIGHT, 10);

  auto* right = new wxBoxSizer(wxVERTICAL);
  auto* textRow = new wxBoxSizer(wxHORIZONTAL);
  textRow->Add(new wxStaticText(this, wxID_ANY, L"文字色:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_textButton = new wxButton(this, IDC_TEXT_COLOR, L"選択...");
  textRow->Add(m_textButton);
  right->Add(textRow, 0, wxBOTTOM, 4);
  auto* backRow = new wxBoxSizer(wxHORIZONTAL);
  backRow->Add(new wxStaticText(this, wxID_ANY, L"背景色:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_backButton = new wxButton(this, IDC_BACK_COLOR, L"選択...");
  backRow->Add(m_backButton);
  right->Add(backRow, 0, wxBOTTOM, 8);
  m_preview = new wxPanel(this, IDC_PREVIEW, wxDefaultPosition, wxSize(160, 80), wxBORDER_SUNKEN);
  m_preview->SetBackgroundStyle(wxBG_STYLE_PAINT);
  right->Add(m_preview, 0, wxEXPAND | wxBOTTOM, 8);
  auto* themes = new wxStaticBoxSizer(wxVERTICAL, this, L"カラーテーマ");
  m_themes = new wxListBox(themes->GetStaticBox(), IDC_THEME_LIST, wxDefaultPosition, wxSize(160, 50));
  for (const wchar_t* name : kThemeNames) m_themes->Append(name);
  themes->Add(m_themes, 0, wxEXPAND | wxALL, 2);
  auto* apply = new wxButton(themes->GetStaticBox(), IDC_THEME_APPLY, L"設定");
  themes->Add(apply, 0, wxALL, 2);
  right->Add(themes, 0, wxEXPAND | wxBOTTOM, 8);
  m_splitDefault = new wxCheckBox(this, IDC_SPLIT_DEFAULT, L"分割ウィンドウの境界線の色を標準にする");
  // The model keeps the flag as an integer, where any nonzero value means checked.
  m_splitDefault->SetValue(m_model.colors.splitBarColorDefault != 0);
  right->Add(m_splitDefault);
  columns->Add(right, 0, wxEXPAND);

  // The preview's sample text uses the view's font at index 2.
  m_preview->SetFont(FontFromLogFont(m_model.view.fonts[2]));
  m_pairs->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelectPair(); });
  m_textButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChooseColour(true); });
  m_backButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChooseColour(false); });
  apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApplyTheme(); });
  m_preview->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintPreview(); });
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(columns, 1, wxEXPAND | wxALL, 10);
  SetSizer(outer);
}

void COptionColorPage::OnSelectPair() {
  const int pair = m_pairs->GetSelection();
  // With no selection the buttons keep whatever enable state they had.
  if (pair >= 0) {
    m_textButton->Enable(IsTextColorEditable(pair));
    m_backButton->Enable(IsBackColorEditable(pair));
  }
  m_preview->Refresh();
}

void COptionColorPage::OnChooseColour(bool text) {
  const int pair = m_pairs->GetSelection();
  if (pair < 0) {
    GetPrompter().Message(L"リストから変更したい項目を選んでください。", L"Warning", MessageButtons::Ok,
                          MessageIcon::Warning);
    return;
  }
  ColorPair& colors = m_model.colors.colors[pair];
  // The chooser works on a copy, so cancelling it leaves the model unchanged.
  COLORREF colour = text ? colors.text : colors.back;
  if (!GetPrompter().ChooseColour(&colour)) return;
  (text ? colors.text : colors.back) = colour;
  m_preview->Refresh();
}

void COptionColorPage::OnApplyTheme() {
  const int theme = m_themes->GetSelection();
  if (theme < 0) return;
  m_model.colors.ApplyTheme(theme);
  // A theme may change the split-bar default, so the checkbox is synced from the model again.
  m_splitDefault->SetValue(m_model.colors.splitBarColorDefault != 0);
  m_preview->Refresh();
}

// Both halves in the pair's back colour, or odd above and even below for
// the pairs drawn on list rows.
void COptionColorPage::PaintPreview() {
  // This buffered DC needs the panel's background style set to wxBG_STYLE_PAINT, which the
  // constructor does.
  wxAutoBufferedPaintDC dc(m_preview);
  const wxRect client = m_preview->GetClientRect().Deflate(1);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const int pair = m_pairs->GetSelection();
  if (pair < 0) return;
  const ::ColorSet& set = m_model.colors.colors;
  wxRect upper = client;
  // The lower half gets any odd pixel. With a height of 77, the upper half is 38 rows and the
  // lower half is 39.
  upper.height = client.height / 2;
  wxRect lower = client;
  // GetBottom is y + height - 1, so adding 1 starts the lower half on the row just below the upper
  // half.
  lower.y = upper.GetBottom() + 1;
  lower.height = client.height - upper.height;
  const bool rows = PreviewShowsRowColors(pair);
  const COLORREF upperBack = rows ? set[kOddRows].back : set[pair].back;
  const COLORREF lowerBack = rows ? set[kEvenRows].back : set[pair].back;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToWxColour(upperBack)));
  dc.DrawRectangle(upper);
  dc.SetBrush(wxBrush(ToWxColour(lowerBack)));
  dc.DrawRectangle(lower);
  // Pairs past kLastWithText show only their back colours.
  if (pair > kLastWithText) return;
  dc.SetFont(m_preview->GetFont());
  dc.SetTextForeground(ToWxColour(set[pair].text));
  dc.DrawLabel(L"奇数行", upper, wxALIGN_CENTER);
  dc.DrawLabel(L"偶数行", lower, wxALIGN_CENTER);
}

bool COptionColorPage::StoreFields() {
  // Colours need no copying here because the handlers already wrote them into the model.
  m_model.colors.splitBarColorDefault = m_splitDefault->GetValue() ? 1 : 0;
  return true;
}
