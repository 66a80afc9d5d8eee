/*
 * Builds the duplicate-catalog dialog: a single-selection list of the document's catalogs whose
 * volume label, serial number and root path all equal the new catalog's, and three buttons. "更新"
 * and "新規に追加" both end with wxID_OK, so the caller tells them apart by GetUpdateChoice; after
 * "更新", GetCatalog returns the listed catalog.
 */
#include "View/DuplicateCatalogDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "View/CatalogListControl.h"
#include "Catalog/HDXDoc.h"
#include "Main/Prompter.h"
#include "View/CustomListCtrl.h"

CDuplicateCatalogDlg::CDuplicateCatalogDlg(wxWindow* parent, HDXDoc& doc, hdx::CatalogPtr catalog)
    : DialogBase(parent, L"既にカタログが存在しています", false), m_doc(doc), m_catalog(std::move(catalog)) {
  m_list = new CCustomListCtrl(this, IDC_CATALOG_LIST, wxDefaultPosition, wxSize(560, 160));
  m_list->SetSingleSelection(true);
  m_list->SetShowSelectionAlways(true);
  m_list->SetGridLines(true);
  Content()->Add(m_list, 1, wxEXPAND);
  Content()->Add(MakeButtonRow({{wxID_OK, L"更新"}, {IDC_ADD_NEW, L"新規に追加"}, {wxID_CANCEL, L"キャンセル"}}), 0,
                 wxEXPAND | wxTOP, 8);
  FinishLayout(wxSize(290, 120));
  FillList();
  Bind(wxEVT_BUTTON, &CDuplicateCatalogDlg::OnUpdate, this, wxID_OK);
  Bind(wxEVT_BUTTON, &CDuplicateCatalogDlg::OnAddNew, this, IDC_ADD_NEW);
}

// The columns go in even without a catalog, so the list keeps its header when nothing matches.
void CDuplicateCatalogDlg::FillList() {
  AppendCatalogListColumns(*m_list);
  if (!m_catalog) return;
  for (const hdx::CatalogPtr& c : m_doc.m_catalogs) {
    if (c->m_volumeName != m_catalog->m_volumeName || c->m_volumeSerial != m_catalog->m_volumeSerial ||
        c->m_rootPath != m_catalog->m_rootPath)
      continue;
    const hdx::CatalogCategoryPtr category = m_doc.FindCategory(c->m_categoryId);
    // Each row is appended at the current end, so rows keep the document's catalog order.
    InsertCatalogListRow(static_cast<int>(m_list->GetItemCount()), *c, category.get(), *m_list);
  }
}

void CDuplicateCatalogDlg::OnUpdate(wxCommandEvent&) {
  const long row = m_list->GetNextSelected(-1);
  if (row < 0) {
    hdx::GetPrompter().Message(L"カタログを選択してください", L"Warning", hdx::MessageButtons::Ok,
                               hdx::MessageIcon::Warning);
    return;
  }
  // The row's item data holds the catalog id; an id no longer in the document leaves the dialog
  // open without a message.
  const hdx::CatalogPtr chosen = m_doc.FindCatalogByIdPtr(static_cast<uint32_t>(m_list->GetItemData(row)));
  if (!chosen) return;
  m_catalog = chosen;
  m_update = 1;
  EndModal(wxID_OK);
}

void CDuplicateCatalogDlg::OnAddNew(wxCommandEvent&) {
  m_update = 0;
  EndModal(wxID_OK);
}
