// The make-catalog start dialog: the drive to scan, a folder below it, a
// saved preset and the sequence number, written into the run's setup record
// on OK. Its rules are MakeCatalogStartModel's; the dialog shows them. In
// create mode with Options::EnableAutoDetect it follows the media watcher
// (WM_APP_SHELL_NOTIFY) from its construction to its destruction.
//
// `setup` outlives the dialog. UI thread only.
#pragma once

#include <memory>

#include "Catalog/Task/MakeCatalogStartModel.h"
#include "libfqx/thread/fqx_message_target.h"
#include "ui/DialogBase.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxTextCtrl;

class CMakeCatalogPageStart : public DialogBase, public fqx::MessageTarget {
 public:
  enum : int {
    IDC_DRIVE_LIST = 1079,
    IDC_REFRESH = 1121,
    IDC_ROOT_CHECK = 1080,
    IDC_ROOT_FOLDER = 1081,
    IDC_ROOT_BROWSE = 1082,
    IDC_VOLUME_LABEL = 1083,
    IDC_SERIAL = 1084,
    IDC_TOTAL = 1085,
    IDC_FREE = 1086,
    IDC_USE_PRESET = 1111,
    IDC_PRESET_LIST = 1145,
    IDC_SEQUENCE = 1148,
  };

  CMakeCatalogPageStart(wxWindow* parent, MakeCatalogSetup& setup);
  ~CMakeCatalogPageStart() override;

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  const hdx::MakeCatalogStartModel& Model() const { return m_model; }

 private:
  void ShowState();
  void OnCommand(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);

  hdx::MakeCatalogStartModel m_model;
  bool m_registered = false;
  wxChoice* m_drives = nullptr;
  wxButton* m_refresh = nullptr;
  wxCheckBox* m_rootCheck = nullptr;
  wxTextCtrl* m_rootFolder = nullptr;
  wxButton* m_rootBrowse = nullptr;
  wxTextCtrl* m_label = nullptr;
  wxTextCtrl* m_serial = nullptr;
  wxTextCtrl* m_total = nullptr;
  wxTextCtrl* m_free = nullptr;
  wxCheckBox* m_usePreset = nullptr;
  wxChoice* m_presets = nullptr;
  wxSpinCtrl* m_sequence = nullptr;
};
