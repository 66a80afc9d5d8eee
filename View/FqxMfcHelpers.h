// Small helpers the dialogs and the main window share for lists, trees and
// documents. UI thread only.
#pragma once

#include <wx/treebase.h>

#include <vector>

class CCustomListCtrl;
class HDXDoc;
class wxTreeCtrl;

namespace fqx {

// Clears the selected state of every selected row.
void ClearSelectedItems(CCustomListCtrl& list);
// The same, then the focused row loses its focus.
void ClearListSelection(CCustomListCtrl& list);

// Appends every open document (the program has one at most) and returns
// the number of entries in `documents`; the vector is not cleared first.
int GetAllDocuments(std::vector<HDXDoc*>& documents);

// The item's topmost ancestor, or the item itself without a parent. A
// hidden root does not count: its children are the top level.
wxTreeItemId GetTopLevelTreeItem(const wxTreeItemId& item, const wxTreeCtrl& tree);

}  // namespace fqx
