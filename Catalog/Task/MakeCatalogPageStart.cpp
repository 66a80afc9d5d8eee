/*
 * Builds the start dialog's controls in a two-column grid, starts MakeCatalogStartModel, and from
 * then on keeps the controls as a view of the model's state. Each command goes to one model method
 * with the control's current value, then ShowState copies the whole state back, since one change
 * can enable or refill other controls. Media notifications reach the model through OnAppMessage
 * while the dialog is registered. On OK the spinner's sequence is handed to the model before Ok()
 * completes the setup.
 */
#include "Catalog/Task/MakeCatalogPageStart.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <climits>

#include "Main/HDXSys.h"
#include "libfqx/shell/fqx_media_notify.h"
#include "libfqx/thread/fqx_app_messages.h"

namespace {

// Fills a choice with `texts` unless it holds them already, so a refresh
// that changes nothing leaves the list alone.
void SetChoiceItems(wxChoice* choice, const std::vector<std::wstring>& texts) {
  // Texts are compared one by one only when the counts agree. Any difference rebuilds the whole
  // list.
  bool same = choice->GetCount() == texts.size();
  for (size_t i = 0; same && i < texts.size(); ++i) same = choice->GetString(static_cast<unsigned>(i)) == texts[i];
  if (same) return;
  choice->Clear();
  for (const std::wstring& text : texts) choice->Append(text);
}

wxTextCtrl* ReadOnlyField(wxWindow* parent, int id) {
  return new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(260, -1), wxTE_READONLY);
}

}  // namespace

CMakeCatalogPageStart::CMakeCatalogPageStart(wxWindow* parent, MakeCatalogSetup& setup)
    : DialogBase(parent, wxEmptyString, false), m_model(setup, GetSys()) {
  // Two columns with gaps of 6 and 8. Rows without a label put an empty spacer in the first column
  // so the grid stays aligned.
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  auto label = [&](const wchar_t* text) {
    grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
  };

  label(L"ドライブ:");
  auto* driveRow = new wxBoxSizer(wxHORIZONTAL);
  m_drives = new wxChoice(this, IDC_DRIVE_LIST, wxDefaultPosition, wxSize(340, -1));
  m_refresh = new wxButton(this, IDC_REFRESH, L"更新");
  driveRow->Add(m_drives, 1, wxALIGN_CENTER_VERTICAL);
  driveRow->Add(m_refresh, 0, wxLEFT, 6);
  grid->Add(driveRow, 1, wxEXPAND);

  grid->AddSpacer(0);
  m_rootCheck = new wxCheckBox(this, IDC_ROOT_CHECK, L"ルートフォルダを指定する");
  grid->Add(m_rootCheck);
  grid->AddSpacer(0);
  auto* rootRow = new wxBoxSizer(wxHORIZONTAL);
  m_rootFolder = ReadOnlyField(this, IDC_ROOT_FOLDER);
  m_rootBrowse = new wxButton(this, IDC_ROOT_BROWSE, L"選択...");
  rootRow->Add(m_rootFolder, 1, wxALIGN_CENTER_VERTICAL);
  rootRow->Add(m_rootBrowse, 0, wxLEFT, 6);
  grid->Add(rootRow, 1, wxEXPAND);

  label(L"ボリュームラベル:");
  grid->Add(m_label = ReadOnlyField(this, IDC_VOLUME_LABEL), 1, wxEXPAND);
  label(L"シリアルナンバー:");
  grid->Add(m_serial = ReadOnlyField(this, IDC_SERIAL), 1, wxEXPAND);
  label(L"容量:");
  grid->Add(m_total = ReadOnlyField(this, IDC_TOTAL), 1, wxEXPAND);
  label(L"空き容量:");
  grid->Add(m_free = ReadOnlyField(this, IDC_FREE), 1, wxEXPAND);

  m_usePreset = new wxCheckBox(this, IDC_USE_PRESET, L"プリセットを指定する");
  grid->Add(m_usePreset, 0, wxALIGN_CENTER_VERTICAL);
  m_presets = new wxChoice(this, IDC_PRESET_LIST);
  grid->Add(m_presets, 1, wxEXPAND);
  label(L"連番:");
  // Range 0 to INT_MAX, starting at 0; the model's sequence replaces it once the model is started.
  m_sequence = new wxSpinCtrl(this, IDC_SEQUENCE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 0, INT_MAX, 0);
  grid->Add(m_sequence);

  Content()->Add(grid, 1, wxEXPAND);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"Cancel"}}), 0, wxEXPAND | wxTOP, 12);

  // Start must come before any State() read: the title, the sequence and everything ShowState
  // shows come from the started model.
  m_model.Start();
  SetTitle(m_model.State().title);
  m_sequence->SetValue(m_model.State().sequence);
  // Registration happens only when the model watches media, and m_registered records it so the
  // destructor unregisters only what was registered.
  if (m_model.WatchesMedia()) {
    fqx::RegisterMediaNotify(TargetId(), hdx::MakeCatalogStartModel::kWatchedEvents);
    m_registered = true;
  }
  ShowState();
  FinishLayout(wxSize(240, 0));

  // Choices and check boxes of any id go to OnCommand, but buttons only for the two listed ids. OK
  // has its own handler, and Cancel keeps the default handling.
  Bind(wxEVT_CHOICE, &CMakeCatalogPageStart::OnCommand, this);
  Bind(wxEVT_CHECKBOX, &CMakeCatalogPageStart::OnCommand, this);
  Bind(wxEVT_BUTTON, &CMakeCatalogPageStart::OnCommand, this, IDC_REFRESH);
  Bind(wxEVT_BUTTON, &CMakeCatalogPageStart::OnCommand, this, IDC_ROOT_BROWSE);
  Bind(wxEVT_BUTTON, &CMakeCatalogPageStart::OnOK, this, wxID_OK);
}

// The destructor unregisters the media watch only when the constructor registered it.
CMakeCatalogPageStart::~CMakeCatalogPageStart() {
  if (m_registered) fqx::UnregisterMediaNotify(TargetId());
}

void CMakeCatalogPageStart::ShowState() {
  const hdx::StartDialogState& s = m_model.State();
  std::vector<std::wstring> driveTexts;
  for (const hdx::StartDriveEntry& entry : s.drives) driveTexts.push_back(entry.text);
  // Items are filled before the selection is set, so the index refers to the list just shown.
  SetChoiceItems(m_drives, driveTexts);
  m_drives->SetSelection(s.driveIndex);
  m_drives->Enable(s.driveListEnabled);
  m_refresh->Enable(s.refreshEnabled);
  m_label->ChangeValue(s.label);
  m_serial->ChangeValue(s.serial);
  m_total->ChangeValue(s.total);
  m_free->ChangeValue(s.free);
  m_rootCheck->SetValue(s.rootChecked);
  m_rootCheck->Enable(s.rootBoxEnabled);
  m_rootFolder->ChangeValue(s.rootFolder);
  m_rootFolder->Enable(s.rootEditEnabled);
  m_rootBrowse->Enable(s.rootEditEnabled);
  SetChoiceItems(m_presets, s.presetNames);
  m_presets->SetSelection(s.presetIndex);
  m_usePreset->SetValue(s.presetChecked);
  m_usePreset->Enable(s.presetEnabled);
  m_presets->Enable(s.presetEnabled);
  // OK follows the model's okEnabled; OnOK checks the same flag again.
  FindWindow(wxID_OK)->Enable(s.okEnabled);
  // The drive list is disabled when the last volume went.
  KeepKeyboard(wxID_CANCEL);
}

void CMakeCatalogPageStart::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    // Each control reads its current value and passes it to the matching model method. The dialog
    // keeps no state of its own beyond the widgets.
    case IDC_DRIVE_LIST: m_model.SelectDrive(m_drives->GetSelection()); break;
    case IDC_REFRESH: m_model.RefreshDrive(); break;
    case IDC_ROOT_CHECK: m_model.SetRootChecked(m_rootCheck->GetValue()); break;
    case IDC_ROOT_BROWSE: m_model.BrowseRootFolder(); break;
    case IDC_USE_PRESET: m_model.SetUsePreset(m_usePreset->GetValue()); break;
    case IDC_PRESET_LIST: m_model.SelectPreset(m_presets->GetSelection()); break;
    // Events of other controls are skipped on to the default handlers, and ShowState does not run
    // for them.
    default: event.Skip(); return;
  }
  // The whole state is shown again because the model may have changed more than the control that
  // was used.
  ShowState();
}

void CMakeCatalogPageStart::OnOK(wxCommandEvent&) {
  // While the model refuses OK, the dialog stays open and nothing is written.
  if (!m_model.State().okEnabled) return;
  hdx::MakeCatalogStartModel& model = m_model;
  // The spinner is not bound to any handler, so its value is read only here. It is passed before
  // Ok() so the model can write it into the setup.
  model.SetSequence(m_sequence->GetValue());
  model.Ok();
  EndModal(wxID_OK);
}

fqx::MsgResult CMakeCatalogPageStart::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) {
  // Only WM_APP_SHELL_NOTIFY with a nonzero wParam is handled. Every other message is answered
  // with 0 and left alone.
  if (msg != fqx::MessageId(fqx::FrameMessage::WM_APP_SHELL_NOTIFY) || !wParam) return 0;
  // wParam carries a pointer to the MediaNotification; the model may change drives, so the state
  // is shown again afterwards.
  m_model.OnMediaNotification(*reinterpret_cast<const fqx::MediaNotification*>(wParam));
  ShowState();
  return 0;
}
