// The catalog sheet ("Catalogsheet"): every catalog of the document in a
// table, with bulk operations on the selected rows (category, rename, time,
// tags, erasing catalog or item values, deleting). Catalogs change in place
// at once; deletions wait for OK. Before any change the sheet writes an undo
// record (CatalogsheetRollback.h) to a private file of this run in the
// private temporary folder, so that Cancel puts every changed value back and
// the document's modified state with it (unless categories were changed:
// the category chooser's changes are not undone).
//
// Set m_doc, ShowModal(), then read the two flags; RunCatalogsheet does all
// of it for the panes. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogsheetRollback.h"
#include "ui/DialogBase.h"

class CCustomListCtrl;
class HDXDoc;

class CCatalogsheetDlg : public DialogBase {
 public:
  enum : int { IDD = 225, IDC_EDIT = 1121, IDC_LIST = 1130 };

  explicit CCatalogsheetDlg(wxWindow* parent);
  ~CCatalogsheetDlg() override;
  // Fills the table, writes the undo record, then runs the dialog.
  int ShowModal() override;

  HDXDoc* m_doc = nullptr;
  // Read by the caller after the dialog closed.
  bool m_tagsChanged = false;
  bool m_catalogsChanged = false;

  CCustomListCtrl* List() const { return m_list; }
  // The operations menu (button "編集" and a right-click) and its commands.
  void ShowMenu();
  void RunCommand(int command);
  // A click on a column header.
  void SortBy(int column);
  // A double-click on a row: the catalog property dialog.
  void EditCatalog(long row);
  // The catalog a list row shows.
  hdx::CatalogPtr RowCatalog(long row) const;
  const std::wstring& RollbackPath() const { return m_rollbackPath; }

 private:
  void Initialise();
  void FillRow(long row);
  void ShowRows();
  void RebuildList();
  void SortRows();
  void FitColumns();
  std::vector<hdx::CatalogPtr> Selected() const;
  void Inform(int command);
  void Changed();

  void SetCategory();
  void ResetCategory();
  void Rename();
  void TouchTime();
  void SetTags();
  void EraseCatalogValues(int command);
  void EraseItemValues(int command);
  void DeleteCatalogs();

  void WriteRollback();
  void ReadRollback();
  void DeleteRollback();
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  CCustomListCtrl* m_list = nullptr;
  std::vector<hdx::CatalogPtr> m_rows;
  std::vector<std::wstring> m_paths;  // category path per entry of m_rows
  std::vector<hdx::CatalogPtr> m_start;
  std::vector<hdx::CatalogPtr> m_deleted;
  std::vector<hdx::CatalogsheetMemo> m_memo;
  std::wstring m_categoryTree;  // the category tree at the start
  int m_sortColumn = 0;
  bool m_ascending = true;
  bool m_changed = false;
  bool m_rollbackHeld = false;
  bool m_initialModified = false;
  std::wstring m_rollbackPath;
};

// Runs the sheet on `doc` and tells the views what changed: the tag list
// is rebuilt and UPDATE_HINT_UPDATE_TAGS sent when tags changed, and
// UPDATE_HINT_UPDATE_CATALOGS when catalogs were renamed or rolled back.
void RunCatalogsheet(wxWindow* parent, HDXDoc& doc);
