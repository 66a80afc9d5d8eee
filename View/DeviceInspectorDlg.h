// The resizable modal dialog "デバイス情報": lists the drives with their
// inquiry data and shows the full device report of the chosen one; without
// any drive to list, the report says so.
#pragma once

#include <vector>

#include "ui/DialogBase.h"
#include "util/DeviceInspector.h"

class wxChoice;
class wxTextCtrl;

class CDeviceInspectorDlg : public DialogBase {
 public:
  enum {
    IDC_BUTTON_INVESTIGATE = 1121,
    IDC_EDIT_REPORT = 1115,
    IDC_COMBO_DRIVE = 1124,
  };

  // Lists the drives of this machine.
  explicit CDeviceInspectorDlg(wxWindow* parent);
  // Lists `drives` (tests pass their own).
  CDeviceInspectorDlg(wxWindow* parent, std::vector<hdx::InspectorDrive> drives);

  // The device path of each list line, in the list's order.
  const std::vector<std::wstring>& DevicePaths() const { return m_devicePaths; }

 private:
  void FillDriveList();
  void OnInvestigate(wxCommandEvent& event);

  wxChoice* m_driveList = nullptr;
  wxTextCtrl* m_report = nullptr;
  std::vector<hdx::InspectorDrive> m_drives;
  std::vector<std::wstring> m_devicePaths;
};
