/*
 * Shows the saved make-catalog presets of a PresetManagerModel in a list box on the left, and the
 * chosen preset's label and value rows on the right. The model is built with the system object and
 * an editor callback that opens a CMakePresetSheet on one preset and writes the sheet's result
 * back only when the sheet is accepted. Every button and list event goes through OnCommand.
 * OnCommand asks the model to act first and only then mirrors a success in the controls, so list
 * rows and model presets stay matched by index. OK closes the dialog only when the model's Ok
 * succeeds.
 */
#include "View/PresetManageDlg.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Catalog/Task/MakeCatalogSheet.h"
#include "Main/HDXSys.h"
#include "View/CustomListCtrl.h"

CPresetManageDlg::CPresetManageDlg(wxWindow* parent, HDXDoc* doc)
    : DialogBase(parent, L"プリセット管理", false),
      m_model(GetSys(), [this, doc](const std::wstring& title, MakeCatalogPreset* preset) {
        hdx::CMakePresetSheet sheet(this, title, *preset, doc);
        if (sheet.ShowModal() != wxID_OK) return false;
        *preset = sheet.Preset();
        return true;
      }) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(this, wxID_ANY, L"プリセット:"), 0, wxBOTTOM, 4);
  m_names = new wxListBox(this, IDC_PRESET_LIST, wxDefaultPosition, wxSize(180, 240));
  left->Add(m_names, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  for (const auto& [id, text] : {std::pair<int, const wchar_t*>{IDC_NEW, L"新規"},
                                 {IDC_EDIT, L"編集"},
                                 {IDC_DELETE, L"削除"},
                                 {IDC_RENAME, L"名前変更"}})
    buttons->Add(new wxButton(this, id, text, wxDefaultPosition, wxSize(64, -1)), 0, wxTOP | wxRIGHT, 4);
  left->Add(buttons);
  row->Add(left, 0, wxEXPAND | wxRIGHT, 10);

  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(this, wxID_ANY, L"詳細:"), 0, wxBOTTOM, 4);
  m_details = new CCustomListCtrl(this, IDC_DETAILS, wxDefaultPosition, wxSize(420, 280));
  m_details->SetSingleSelection(true);
  m_details->SetGridLines(true);
  right->Add(m_details, 1, wxEXPAND);
  row->Add(right, 1, wxEXPAND);
  Content()->Add(row, 1, wxEXPAND);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 12);
  // Layout must be finished before the columns are added, because their widths come from the
  // details control's real client width.
  FinishLayout(wxSize(300, 0));

  // Each column gets half the client width less 2; for example, a 420-pixel client width gives two
  // 208-pixel columns.
  const int half = m_details->GetClientSize().GetWidth() / 2 - 2;
  m_details->AppendColumn(L"項目", ColumnAlign::Left, half);
  m_details->AppendColumn(L"値", ColumnAlign::Left, half);
  FillNames();

  // Bound with no id, so every button reaches OnCommand, OK and Cancel included; the default
  // branch skips ids it does not handle so the dialog's own handling still sees them.
  Bind(wxEVT_BUTTON, &CPresetManageDlg::OnCommand, this);
  Bind(wxEVT_LISTBOX, &CPresetManageDlg::OnCommand, this, IDC_PRESET_LIST);
  Bind(wxEVT_LISTBOX_DCLICK, &CPresetManageDlg::OnCommand, this, IDC_PRESET_LIST);
}

void CPresetManageDlg::FillNames() {
  m_names->Clear();
  // The list rows follow the model's presets one to one and in order; OnCommand relies on that
  // when it passes a list index to the model.
  for (const MakeCatalogPreset& preset : m_model.Presets()) m_names->Append(preset.Name);
}

void CPresetManageDlg::ShowDetails(int index) {
  m_details->DeleteAllItems();
  // An index of -1, for no selection, or one past the end leaves the details empty.
  if (index < 0 || static_cast<size_t>(index) >= m_model.Presets().size()) return;
  long at = 0;
  for (const hdx::PresetDetailRow& row : hdx::PresetDetailRows(m_model.Presets()[static_cast<size_t>(index)])) {
    m_details->InsertItem(at, row.label);
    m_details->SetItemText(at, 1, row.value);
    ++at;
  }
}

void CPresetManageDlg::OnCommand(wxCommandEvent& event) {
  // Read before the switch; with nothing selected this is wxNOT_FOUND and is handed to the model
  // as it is.
  const int selected = m_names->GetSelection();
  switch (event.GetId()) {
    case IDC_NEW:
      // The new preset is read from the back of the model's list, so appending its name keeps the
      // rows aligned.
      if (m_model.New()) m_names->Append(m_model.Presets().back().Name);
      return;
    case IDC_PRESET_LIST:
      // A single click only shows details; a double click falls through and edits.
      if (event.GetEventType() == wxEVT_LISTBOX) {
        ShowDetails(selected);
        return;
      }
      [[fallthrough]];
    case IDC_EDIT:
      if (m_model.Edit(selected)) ShowDetails(selected);
      return;
    case IDC_DELETE:
      // The row is removed only after the model has deleted the preset, and the details are then
      // cleared.
      if (!m_model.Delete(selected)) return;
      m_names->Delete(static_cast<unsigned>(selected));
      ShowDetails(-1);
      return;
    case IDC_RENAME:
      if (m_model.Rename(selected)) {
        m_names->SetString(static_cast<unsigned>(selected), m_model.Presets()[static_cast<size_t>(selected)].Name);
        m_names->SetSelection(wxNOT_FOUND);
      }
      return;
    case wxID_OK:
      // A failed save leaves the dialog open.
      if (m_model.Ok()) EndModal(wxID_OK);
      return;
    default: event.Skip();
  }
}
