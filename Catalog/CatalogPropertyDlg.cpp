/*
 * Builds and runs the modal catalog property dialog, with an editable name, category, comment,
 * tags and disk type above read-only time, volume and root-folder fields. ShowModal fills the
 * controls from m_catalog through ReadCatalogPropertyValues. OK gathers the controls into a fresh
 * CatalogPropertyValues, which ApplyCatalogPropertyValues writes into the catalog. The chosen
 * category is held as an id in m_categoryId while its field shows the category's path.
 * EditCatalogProperties wraps one run: it captures the catalog's old values before the dialog and
 * announces the change after OK.
 */
#include "Catalog/CatalogPropertyDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Catalog/CatalogPropertyEdit.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/SelectCategoryDlg.h"
#include "Catalog/TagMenu.h"

using namespace hdx;

CCatalogPropertyDlg::CCatalogPropertyDlg(wxWindow* parent) : DialogBase(parent, L"カタログプロパティ", false) {
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
  grid->AddGrowableCol(1);
  auto label = [&](wxSizer* sizer, const wchar_t* text) {
    sizer->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
  };
  auto edit = [&](int id, bool readOnly) {
    return new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(300, -1), readOnly ? wxTE_READONLY : 0);
  };
  // With a button, the control stretches and the button keeps its size beside it on one line;
  // without one, the control fills the value cell alone.
  auto row = [&](const wchar_t* text, wxWindow* control, wxWindow* button = nullptr) {
    label(grid, text);
    if (!button) {
      grid->Add(control, 1, wxEXPAND);
      return;
    }
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(control, 1, wxALIGN_CENTER_VERTICAL);
    line->Add(button, 0, wxLEFT, 6);
    grid->Add(line, 1, wxEXPAND);
  };
  m_name = edit(IDC_NAME, false);
  row(L"カタログ名:", m_name);
  m_time = edit(IDC_TIME, true);
  row(L"日付:", m_time);
  m_hasCategory = new wxCheckBox(this, IDC_HAS_CATEGORY, L"カテゴリを指定する");
  grid->AddSpacer(0);
  grid->Add(m_hasCategory);
  m_category = edit(IDC_CATEGORY, true);
  m_chooseCategory = new wxButton(this, IDC_CHOOSE_CATEGORY, L"選択...");
  row(L"カテゴリ:", m_category, m_chooseCategory);
  m_comment = edit(IDC_COMMENT, false);
  row(L"コメント:", m_comment);
  m_tags = edit(IDC_TAGS, false);
  // The tag button gets no member; only its id reaches it, in the handler bound below.
  row(L"タグ:", m_tags, new wxButton(this, IDC_TAG_MENU, L"Tag"));
  Content()->Add(grid, 0, wxEXPAND);

  // The volume fields sit in their own box and are all read-only; OnOk never reads them.
  auto* disk = new wxStaticBoxSizer(wxVERTICAL, this, L"Disk information");
  auto* diskGrid = new wxFlexGridSizer(2, wxSize(8, 6));
  diskGrid->AddGrowableCol(1);
  auto diskRow = [&](const wchar_t* text, int id) {
    label(diskGrid, text);
    wxTextCtrl* control = edit(id, true);
    diskGrid->Add(control, 1, wxEXPAND);
    return control;
  };
  m_volumeLabel = diskRow(L"ボリュームラベル:", IDC_VOLUME_LABEL);
  m_serial = diskRow(L"シリアルナンバー:", IDC_SERIAL);
  m_capacity = diskRow(L"容量:", IDC_CAPACITY);
  m_freeSpace = diskRow(L"空き容量:", IDC_FREE_SPACE);
  disk->Add(diskGrid, 0, wxEXPAND | wxALL, 4);
  Content()->Add(disk, 0, wxEXPAND | wxTOP, 8);

  auto* bottom = new wxFlexGridSizer(2, wxSize(8, 6));
  bottom->AddGrowableCol(1);
  label(bottom, L"ルートフォルダ:");
  m_root = edit(IDC_ROOT, true);
  bottom->Add(m_root, 1, wxEXPAND);
  label(bottom, L"種類：");
  m_diskType = new wxChoice(this, IDC_DISK_TYPE);
  // Entries are appended in disk-type order from DISK_TYPE_HDD to DISK_TYPE_REMOVABLE; Fill and
  // OnOk treat the selection index as the disk type itself.
  for (int type = DISK_TYPE_HDD; type <= DISK_TYPE_REMOVABLE; ++type) m_diskType->Append(DiskTypeText(type));
  bottom->Add(m_diskType);
  Content()->Add(bottom, 0, wxEXPAND | wxTOP, 8);

  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 10);
  FinishLayout(wxSize(240, 200));

  // Unchecking disables the category field and its button but keeps m_categoryId, so checking
  // again brings back the same category.
  m_hasCategory->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
    m_category->Enable(e.IsChecked());
    m_chooseCategory->Enable(e.IsChecked());
  });
  Bind(wxEVT_BUTTON, &CCatalogPropertyDlg::OnChooseCategory, this, IDC_CHOOSE_CATEGORY);
  // PickTagFromMenu gets the current tag text, and its answer replaces the whole field.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_tags->SetValue(PickTagFromMenu(m_tags->GetValue().ToStdWstring())); },
       IDC_TAG_MENU);
  Bind(wxEVT_BUTTON, &CCatalogPropertyDlg::OnOk, this, wxID_OK);
}

int CCatalogPropertyDlg::ShowModal() {
  Fill();
  return DialogBase::ShowModal();
}

void CCatalogPropertyDlg::ShowCategory() {
  // Without a document there is no path to look up, so the field is blanked.
  m_category->SetValue(m_doc ? CategoryPathText(*m_doc, m_categoryId) : std::wstring());
}

void CCatalogPropertyDlg::Fill() {
  if (!m_catalog) return;
  const Catalog& c = *m_catalog;
  const CatalogPropertyValues v = ReadCatalogPropertyValues(c);
  m_name->SetValue(v.name);
  m_time->SetValue(c.GetTimeText());
  // The id is kept apart from the text, since the field shows only the category's path.
  m_categoryId = v.categoryId;
  m_hasCategory->SetValue(v.hasCategory);
  // The controls are enabled here as well, because the check box handler runs only on user clicks,
  // not on SetValue.
  m_category->Enable(v.hasCategory);
  m_chooseCategory->Enable(v.hasCategory);
  ShowCategory();
  m_comment->SetValue(v.comment);
  m_tags->SetValue(v.tags);
  m_volumeLabel->SetValue(c.m_volumeName);
  m_serial->SetValue(c.GetVolumeSerialText());
  m_capacity->SetValue(c.GetCapacityText());
  m_freeSpace->SetValue(c.GetFreeSpaceText());
  m_root->SetValue(c.m_rootPath);
  // A disk type outside HDD to REMOVABLE shows the first entry.
  m_diskType->SetSelection(v.diskType >= DISK_TYPE_HDD && v.diskType <= DISK_TYPE_REMOVABLE ? v.diskType : 0);
  m_name->SetFocus();
}

void CCatalogPropertyDlg::OnChooseCategory(wxCommandEvent&) {
  CSelectCategoryDlg chooser(this);
  chooser.m_doc = m_doc;
  chooser.m_categoryId = static_cast<int>(m_categoryId);
  chooser.m_editable = 1;
  // Cancel in the chooser keeps the previous id.
  if (chooser.ShowModal() == wxID_OK) m_categoryId = static_cast<uint32_t>(chooser.m_categoryId);
  // The chooser edits the categories whatever it answers: the field tells
  // what OK will store, a category deleted there as none, a renamed one by
  // its new path.
  if (m_categoryId != 0 && m_doc && !m_doc->FindCategory(m_categoryId)) m_categoryId = 0;
  ShowCategory();
}

void CCatalogPropertyDlg::OnOk(wxCommandEvent&) {
  if (m_catalog) {
    CatalogPropertyValues v;
    v.name = m_name->GetValue().ToStdWstring();
    // The id is still collected when the box is unchecked; ApplyCatalogPropertyValues then stores
    // no category.
    v.hasCategory = m_hasCategory->GetValue();
    // A category id the document does not know is no category.
    const bool gone = m_categoryId != 0 && m_doc && !m_doc->FindCategory(m_categoryId);
    v.categoryId = gone ? 0 : m_categoryId;
    v.comment = m_comment->GetValue().ToStdWstring();
    v.tags = m_tags->GetValue().ToStdWstring();
    v.diskType = m_diskType->GetSelection();
    ApplyCatalogPropertyValues(*m_catalog, v);
  }
  EndModal(wxID_OK);
}

bool EditCatalogProperties(wxWindow* parent, HDXDoc& doc, const hdx::CatalogPtr& catalog) {
  CCatalogPropertyDlg dialog(parent);
  dialog.m_doc = &doc;
  dialog.m_catalog = catalog;
  // Taken before the dialog runs, because OK writes into the catalog in place and the old name,
  // category and comment would otherwise be lost.
  hdx::CatalogModifyHint hint = hdx::CatalogModifyHintBefore(*catalog);
  if (dialog.ShowModal() != wxID_OK) return false;
  // Only after OK is the document marked modified and the views told; a cancelled dialog announces
  // nothing.
  doc.SetModifiedFlag();
  hdx::AnnounceCatalogModified(doc, *catalog, std::move(hint));
  return true;
}
