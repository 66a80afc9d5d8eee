/*
 * Thin helpers over the custom list control, the current document pointer and a tree control, with
 * no state of their own.
 */
#include "View/FqxMfcHelpers.h"

#include <wx/treectrl.h>

#include "Catalog/HDXDoc.h"
#include "View/CustomListCtrl.h"

namespace fqx {

void ClearSelectedItems(CCustomListCtrl& list) { list.ClearSelection(); }

void ClearListSelection(CCustomListCtrl& list) {
  ClearSelectedItems(list);
  list.SetFocusedItem(-1);
}

// Only g_pCurrentDoc is added, and only when set, after whatever the vector already holds.
int GetAllDocuments(std::vector<HDXDoc*>& documents) {
  if (g_pCurrentDoc) documents.push_back(g_pCurrentDoc);
  return static_cast<int>(documents.size());
}

wxTreeItemId GetTopLevelTreeItem(const wxTreeItemId& item, const wxTreeCtrl& tree) {
  if (!item.IsOk()) return item;
  const bool hiddenRoot = tree.HasFlag(wxTR_HIDE_ROOT);
  wxTreeItemId top = item;
  // Climbs parent links until there is no parent or, in a tree with a hidden root, until the
  // parent is that root.
  for (;;) {
    const wxTreeItemId parent = tree.GetItemParent(top);
    if (!parent.IsOk()) break;
    if (hiddenRoot && parent == tree.GetRootItem()) break;
    top = parent;
  }
  return top;
}

}  // namespace fqx
