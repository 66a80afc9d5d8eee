// The Drive and plug-in pages: which drives a medium may start a catalog
// on, and where the image plug-ins are.
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "App/OptionPages.h"
#include "Main/Prompter.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/shell/fqx_mount_table.h"

using namespace hdx;

namespace {

// The kinds the page lists, with their text and picture.
struct DriveKind {
  uint32_t type;
  const wchar_t* text;
  wxArtID art;
};
// The order matters, because each kind's position is also its picture's index in the list's image
// list.
const DriveKind kDriveKinds[] = {
    {fqx::DRIVE_REMOVABLE, L" REMOVABLE", wxART_REMOVABLE},
    {fqx::DRIVE_FIXED, L" HDD", wxART_HARDDISK},
    {fqx::DRIVE_CDROM, L" CD/DVD", wxART_CDROM},
};

}  // namespace

COptionDrivePage::COptionDrivePage(wxWindow* parent, OptionSheetModel& model) : COptionPage(parent, model) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_all = new wxCheckBox(this, IDC_ALL_DRIVES, L"全てのドライブを有効にする");
  m_all->SetValue(m_model.drives.enableAllDrives != 0);
  sizer->Add(m_all, 0, wxBOTTOM, 6);
  m_list = new wxListCtrl(this, IDC_DRIVE_LIST, wxDefaultPosition, wxSize(360, 220),
                          wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
  // The check boxes hold each drive's switch, and StoreFields reads them back by row.
  m_list->EnableCheckBoxes();
  // Masked 16-pixel images, with room for the three kinds.
  auto* images = new wxImageList(16, 16, true, 3);
  for (const DriveKind& kind : kDriveKinds) images->Add(wxArtProvider::GetBitmap(kind.art, wxART_LIST, wxSize(16, 16)));
  m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
  // One unlabeled column, sized again on every resize below.
  m_list->InsertColumn(0, wxString());
  sizer->Add(m_list, 1, wxEXPAND);

  std::vector<fqx::FqxDriveInfo> drives;
  fqx::GetDriveList(drives);
  for (const fqx::FqxDriveInfo& drive : drives) {
    // A drive of any type not in the table gets no row. m_rows stays parallel to the list, so
    // entry i holds the root of list item i, and StoreFields depends on that.
    for (int k = 0; k < 3; ++k) {
      if (drive.m_driveType != kDriveKinds[k].type) continue;
      const long row = m_list->InsertItem(m_list->GetItemCount(), drive.m_root + kDriveKinds[k].text, k);
      // A row starts checked when the model's switch for that root is on.
      m_list->CheckItem(row, m_model.drives.drives.IsOn(drive.m_root));
      m_rows.push_back(drive.m_root);
    }
  }
  // The list is disabled while "all drives" is checked, and the checkbox handler below keeps it
  // that way.
  EnableDriveList(!m_all->GetValue());
  m_all->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableDriveList(!m_all->GetValue()); });
  m_list->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    // The column stays 10 pixels narrower than the client area but never narrower than 20. A
    // 360-pixel client gives a width of 350.
    m_list->SetColumnWidth(0, std::max(20, m_list->GetClientSize().x - 10));
    event.Skip();
  });
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(sizer, 1, wxEXPAND | wxALL, 10);
  SetSizer(outer);
}

// This list draws its rows itself and ignores its own state: a disabled
// one is given the desktop's disabled colours.
void COptionDrivePage::EnableDriveList(bool on) {
  m_list->Enable(on);
  m_list->SetTextColour(wxSystemSettings::GetColour(on ? wxSYS_COLOUR_LISTBOXTEXT : wxSYS_COLOUR_GRAYTEXT));
  m_list->SetBackgroundColour(wxSystemSettings::GetColour(on ? wxSYS_COLOUR_LISTBOX : wxSYS_COLOUR_BTNFACE));
  m_list->Refresh();
}

bool COptionDrivePage::StoreFields() {
  // The all-drives flag is stored as 0 or 1.
  m_model.drives.enableAllDrives = m_all->GetValue() ? 1 : 0;
  // Drives not listed now keep their switches.
  for (size_t row = 0; row < m_rows.size(); ++row)
    m_model.drives.drives.Set(m_rows[row], m_list->IsItemChecked(static_cast<long>(row)));
  return true;
}

COptionSusiePage::COptionSusiePage(wxWindow* parent, OptionSheetModel& model) : COptionPage(parent, model) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, L"Susie Plugin が格納されているディレクトリ:"), 0, wxBOTTOM, 4);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // Read-only, so the folder changes only through the chooser button.
  m_folder = new wxTextCtrl(this, IDC_FOLDER, m_model.plugins.folder, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  row->Add(m_folder, 1, wxALIGN_CENTER_VERTICAL);
  auto* choose = new wxButton(this, IDC_CHOOSE, L"選択");
  row->Add(choose, 0, wxLEFT, 4);
  sizer->Add(row, 0, wxEXPAND | wxBOTTOM, 6);
  // Sorted, so plugin names show in alphabetical order whatever order the listing returns.
  m_plugins = new wxListBox(this, IDC_PLUGINS, wxDefaultPosition, wxSize(360, 200), 0, nullptr, wxLB_SORT);
  sizer->Add(m_plugins, 1, wxEXPAND);
  ListPlugins();
  choose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::wstring folder;
    // A cancelled or empty choice leaves both the folder and the list as they were.
    if (!GetPrompter().ChooseFolder(L"フォルダを選択してください", m_folder->GetValue().ToStdWstring(), &folder) ||
        folder.empty())
      return;
    m_folder->SetValue(folder);
    ListPlugins();
  });
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(sizer, 1, wxEXPAND | wxALL, 10);
  SetSizer(outer);
}

void COptionSusiePage::ListPlugins() {
  m_plugins->Clear();
  // Lists the folder currently shown in the field, which may not yet be the one stored in the
  // model.
  for (const std::wstring& name : ListPluginFiles(m_folder->GetValue().ToStdWstring())) m_plugins->Append(name);
}

bool COptionSusiePage::StoreFields() {
  m_model.plugins.folder = m_folder->GetValue().ToStdWstring();
  return true;
}
