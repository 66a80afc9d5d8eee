/*
 * Shows the mounted drives that sit on block devices in a choice and, on the investigate button,
 * writes a report on the chosen drive into a read-only text. The drives are given or found when
 * the dialog is made; choice entry i always stands for m_drives[i]. The layout rules keep the
 * choice and report growing with the dialog.
 */
#include "View/DeviceInspectorDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "util/FontFaces.h"

// Uses the drives found at construction; the other constructor takes a ready list.
CDeviceInspectorDlg::CDeviceInspectorDlg(wxWindow* parent)
    : CDeviceInspectorDlg(parent, hdx::ListInspectorDrives()) {}

CDeviceInspectorDlg::CDeviceInspectorDlg(wxWindow* parent, std::vector<hdx::InspectorDrive> drives)
    : DialogBase(parent, L"デバイス情報", true), m_drives(std::move(drives)) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_driveList = new wxChoice(this, IDC_COMBO_DRIVE);
  row->Add(m_driveList, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(new wxButton(this, IDC_BUTTON_INVESTIGATE, L"調査"), 0, wxALIGN_CENTER_VERTICAL);
  Content()->Add(row, 0, wxEXPAND);
  m_report = new wxTextCtrl(this, IDC_EDIT_REPORT, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxVSCROLL | wxHSCROLL);
  Content()->Add(m_report, 1, wxEXPAND | wxTOP, 6);
  Content()->Add(MakeButtonRow({{wxID_OK, "OK"}}), 0, wxEXPAND | wxTOP, 8);

  // The list lines and the report are laid out in columns.
  const wxFont font(wxFontInfo(9).FaceName(MapWindowsFaceName(L"ＭＳ ゴシック")));
  m_driveList->SetFont(font);
  m_report->SetFont(font);

  // Must follow the report's creation, since an empty list writes its message there.
  FillDriveList();

  m_layout.AddControl(IDC_COMBO_DRIVE, fqx::kLayoutStretchRight);
  m_layout.AddControl(IDC_EDIT_REPORT, fqx::kLayoutStretchRight | fqx::kLayoutStretchDown);
  // OK follows the bottom-right corner; the report fills the rest.
  m_layout.AddControl(wxID_OK, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  m_layout.AddControl(IDC_BUTTON_INVESTIGATE, fqx::kLayoutMoveRight);
  FinishLayout(wxSize(400, 240));

  Bind(wxEVT_BUTTON, &CDeviceInspectorDlg::OnInvestigate, this, IDC_BUTTON_INVESTIGATE);
}

void CDeviceInspectorDlg::FillDriveList() {
  // Both cleared together so their indexes keep matching the choice's entries.
  m_devicePaths.clear();
  m_driveList->Clear();
  for (const hdx::InspectorDrive& drive : m_drives) {
    m_driveList->Append(wxString::FromUTF8(hdx::ProbeDriveLine(drive)));
    m_devicePaths.push_back(drive.path);
  }
  // An empty list alone would not say why there is nothing to investigate.
  if (m_drives.empty())
    m_report->ChangeValue(L"調査できるドライブが見つかりません。\n"
                          L"マウントされたドライブの中に、ブロックデバイスに載ったものがありません。");
}

void CDeviceInspectorDlg::OnInvestigate(wxCommandEvent&) {
  const int selected = m_driveList->GetSelection();
  // Without a selection, or with an index past the drives, the button does nothing.
  if (selected == wxNOT_FOUND || static_cast<size_t>(selected) >= m_drives.size()) return;
  // The busy cursor lasts until the report is written and `wait` leaves scope.
  wxBusyCursor wait;
  // GTK's text control shows LF line ends as they are.
  m_report->ChangeValue(wxString::FromUTF8(hdx::InvestigateDrive(m_drives[static_cast<size_t>(selected)])));
}
