// The print settings dialog "印刷": the four page margins in millimetres
// and the page-number switch. "印刷..." stores them and sends ID_FILE_PRINT
// (wxID_PRINT) to the parent, "ページ設定..." opens the printer's page
// setup, "印刷ﾌﾟﾚﾋﾞｭｰ" stores them and ends with kPreviewResult; Cancel
// stores nothing. Margins that leave no room on the page for a line of
// the print target (CheckPrintRoom) are refused with a message, the
// dialog staying open.
#pragma once

#include <cstdint>
#include <string>

#include "ui/DialogBase.h"

class HDXDoc;
struct Options;
class wxCheckBox;
class wxTextCtrl;

// A margin as typed: digits read as a number, clamped to what an int
// holds; empty (or anything without a leading digit) is 0.
int32_t ParseMarginText(const std::wstring& text);

class CPrintConfigDlg : public DialogBase {
 public:
  enum : int {
    IDC_MARGIN_UP = 1048,
    IDC_PAGENO = 1049,
    IDC_MARGIN_LEFT = 1050,
    IDC_MARGIN_BOTTOM = 1051,
    IDC_MARGIN_RIGHT = 1052,
    IDC_PAGE_SETUP = 1055,
    IDC_PREVIEW = 1056,
    kPreviewResult = 1056,
  };

  // Edits `options` for printing `doc`; both must outlive the dialog.
  CPrintConfigDlg(wxWindow* parent, Options& options, const HDXDoc& doc);

 private:
  // Stores the settings unless CheckPrintRoom refuses them.
  bool Store();

  Options& m_options;
  const HDXDoc& m_doc;
  wxTextCtrl* m_up = nullptr;
  wxTextCtrl* m_left = nullptr;
  wxTextCtrl* m_bottom = nullptr;
  wxTextCtrl* m_right = nullptr;
  wxCheckBox* m_pageNo = nullptr;
};
