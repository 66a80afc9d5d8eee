// The dialog asked before a catalog is made of a volume the document has a
// catalog of already (same label, serial number and root): "更新" re-scans
// the catalog chosen in the list, "新規に追加" makes the new one beside it,
// "キャンセル" makes nothing.
#pragma once

#include "Catalog/Catalog.h"
#include "ui/DialogBase.h"

class CCustomListCtrl;
class HDXDoc;

class CDuplicateCatalogDlg : public DialogBase {
 public:
  enum : int { IDC_CATALOG_LIST = 1037, IDC_ADD_NEW = 1038 };

  // `catalog` is the new catalog; after "更新" it is the one chosen.
  CDuplicateCatalogDlg(wxWindow* parent, HDXDoc& doc, hdx::CatalogPtr catalog);

  const hdx::CatalogPtr& GetCatalog() const { return m_catalog; }
  // Set when "更新" ended the dialog.
  int GetUpdateChoice() const { return m_update; }
  CCustomListCtrl* List() const { return m_list; }

 private:
  void FillList();
  void OnUpdate(wxCommandEvent& event);
  void OnAddNew(wxCommandEvent& event);

  HDXDoc& m_doc;
  hdx::CatalogPtr m_catalog;
  int m_update = 0;
  CCustomListCtrl* m_list = nullptr;
};
