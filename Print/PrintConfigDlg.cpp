/*
 * Builds the margins dialog: four digit-only fields around a blank page picture, a page-number box
 * and four buttons. The print and preview buttons both go through Store, which reads the fields
 * into a copy of the current page setup, asks CheckPrintRoom, and only then writes the options. A
 * refusal leaves the dialog open. The print button also sends wxID_PRINT to the parent before
 * ending, so the printing happens while this dialog is still modal.
 */
#include "Print/PrintConfigDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cstdint>

#include "Main/Options.h"
#include "Print/FileListPrinting.h"

// Reads leading digits up to the first non-digit, clamping after each step. For example, "12a"
// gives 12, "99999999999" gives 2147483647, and "" or "-5" give 0. The 64-bit sum cannot overflow,
// because it never exceeds INT32_MAX before the next multiplication.
int32_t ParseMarginText(const std::wstring& text) {
  int64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    value = std::min<int64_t>(value * 10 + (c - L'0'), INT32_MAX);
  }
  return static_cast<int32_t>(value);
}

CPrintConfigDlg::CPrintConfigDlg(wxWindow* parent, Options& options, const HDXDoc& doc)
    : DialogBase(parent, L"印刷", false), m_options(options), m_doc(doc) {
  const auto edit = [this](int id, int32_t value) {
    auto* text = new wxTextCtrl(this, id, std::to_wstring(static_cast<uint32_t>(value)), wxDefaultPosition,
                                wxSize(60, -1), 0, wxTextValidator(wxFILTER_DIGITS));
    return text;
  };
  auto* margins = new wxStaticBoxSizer(wxVERTICAL, this, L"余白(ミリ)");
  // A 3 by 3 grid: top in the middle of the first row; left, page and right in the second; bottom
  // in the middle of the third; spacers fill the corners.
  auto* grid = new wxFlexGridSizer(3, 3, 6, 6);
  m_up = edit(IDC_MARGIN_UP, options.MARGIN_UP);
  m_left = edit(IDC_MARGIN_LEFT, options.MARGIN_LEFT);
  m_bottom = edit(IDC_MARGIN_BOTTOM, options.MARGIN_BOTTOM);
  m_right = edit(IDC_MARGIN_RIGHT, options.MARGIN_RIGHT);
  const auto labelled = [this](const wchar_t* label, wxTextCtrl* text) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(text);
    return row;
  };
  // The page between the four margins.
  auto* page = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxSize(70, 90), wxBORDER_SUNKEN);
  page->SetBackgroundColour(*wxWHITE);
  grid->AddSpacer(0);
  grid->Add(labelled(L"上:", m_up), 0, wxALIGN_CENTER);
  grid->AddSpacer(0);
  grid->Add(labelled(L"左:", m_left), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(page, 0, wxALIGN_CENTER);
  grid->Add(labelled(L"右:", m_right), 0, wxALIGN_CENTER_VERTICAL);
  grid->AddSpacer(0);
  grid->Add(labelled(L"下:", m_bottom), 0, wxALIGN_CENTER);
  grid->AddSpacer(0);
  margins->Add(grid, 0, wxALL, 4);
  Content()->Add(margins, 0, wxEXPAND | wxBOTTOM, 8);

  auto* other = new wxStaticBoxSizer(wxVERTICAL, this, L"その他");
  m_pageNo = new wxCheckBox(this, IDC_PAGENO, L"ページ番号を印刷");
  m_pageNo->SetValue(options.ENABLE_PAGENO != 0);
  other->Add(m_pageNo, 0, wxALL, 4);
  Content()->Add(other, 0, wxEXPAND | wxBOTTOM, 8);
  Content()->Add(MakeButtonRow({{wxID_OK, L"印刷..."},
                                {wxID_CANCEL, L"キャンセル"},
                                {IDC_PAGE_SETUP, L"ページ設定..."},
                                {IDC_PREVIEW, L"印刷ﾌﾟﾚﾋﾞｭｰ"}}),
                 0, wxEXPAND);
  FinishLayout(wxSize(220, 160));

  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        // Settings that are refused return here with the dialog still open.
        if (!Store()) return;
        if (wxWindow* parent = GetParent()) {
          wxCommandEvent print(wxEVT_MENU, wxID_PRINT);
          print.SetEventObject(this);
          // ProcessEvent handles the command synchronously, so printing is over before the dialog
          // ends with wxID_OK.
          parent->GetEventHandler()->ProcessEvent(print);
        }
        EndModal(wxID_OK);
      },
      wxID_OK);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        wxPageSetupDialog setup(this, &SharedPageSetup());
        // A cancelled page setup leaves the shared data untouched.
        if (setup.ShowModal() == wxID_OK) SharedPageSetup() = setup.GetPageSetupDialogData();
      },
      IDC_PAGE_SETUP);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        // kPreviewResult has the same value as IDC_PREVIEW, and the caller tells it apart from
        // wxID_OK and wxID_CANCEL.
        if (Store()) EndModal(kPreviewResult);
      },
      IDC_PREVIEW);
}

bool CPrintConfigDlg::Store() {
  // Starting from the current setup keeps the print-field switches of the system object; only the
  // margins and page numbers come from the dialog.
  hdx::PrintPageSetup setup = CurrentPrintPageSetup();
  setup.marginLeft = ParseMarginText(m_left->GetValue().ToStdWstring());
  setup.marginTop = ParseMarginText(m_up->GetValue().ToStdWstring());
  setup.marginRight = ParseMarginText(m_right->GetValue().ToStdWstring());
  setup.marginBottom = ParseMarginText(m_bottom->GetValue().ToStdWstring());
  setup.pageNumbers = m_pageNo->GetValue();
  if (!CheckPrintRoom(m_doc, setup)) return false;
  // The options are written only after the room check has passed, so a refused setting changes
  // nothing.
  m_options.MARGIN_LEFT = setup.marginLeft;
  m_options.MARGIN_UP = setup.marginTop;
  m_options.MARGIN_RIGHT = setup.marginRight;
  m_options.MARGIN_BOTTOM = setup.marginBottom;
  m_options.ENABLE_PAGENO = setup.pageNumbers ? 1 : 0;
  return true;
}
