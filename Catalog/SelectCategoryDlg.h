// The category chooser: one category of the document picked from a tree.
// With m_editable set the user also makes, deletes and renames categories
// in place (context menu, in-place labels); those changes reach the
// document at once and stay whatever the result. The dialog sends no hint:
// it sets HDXDoc::m_categoriesChanged, which the navigator follows.
//
// Set the members, then ShowModal(). UI thread only.
#pragma once

#include <wx/treectrl.h>

#include <cstdint>

#include "ui/DialogBase.h"

class HDXDoc;
namespace hdx {
class CatalogCategory;
}

class CSelectCategoryDlg : public DialogBase {
 public:
  enum : int { IDD = 133, IDC_CATEGORY_TREE = 1017 };
  enum : int { ID_SELCATEGORY_NEW = 32784, ID_SELCATEGORY_DELETE = 32785, ID_SELCATEGORY_RENAME = 32786 };

  explicit CSelectCategoryDlg(wxWindow* parent);
  // Fills the tree from the members, then runs the dialog.
  int ShowModal() override;

  HDXDoc* m_doc = nullptr;
  // In: the category to preselect (0: none). Out after OK: the one chosen.
  int m_categoryId = 0;
  // Non-zero: labels editable and the context menu offered.
  int m_editable = 0;

  wxTreeCtrl* Tree() const { return m_tree; }
  // The context menu for a click at `point` (tree client coordinates): on
  // an item it selects it and offers all three commands, elsewhere it
  // clears the selection and offers "new" alone.
  void ShowContextMenu(const wxPoint& point);
  void RunCommand(int id);
  // The category id an item carries.
  uint32_t ItemCategory(const wxTreeItemId& item) const;
  // The category item the user sees selected; not ok when none is.
  wxTreeItemId SelectedItem() const;

 private:
  void FillTree();
  void AddChildren(const wxTreeItemId& item, const hdx::CatalogCategory& category);
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnEndLabelEdit(wxTreeEvent& event);
  void NewCategory();
  void DeleteCategory();
  void RenameCategory();

  wxTreeCtrl* m_tree = nullptr;
};
