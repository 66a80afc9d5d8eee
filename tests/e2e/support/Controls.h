// Using the program's own controls as a hand on the mouse would: rows of
// its lists clicked, double-clicked and right-clicked where they are drawn,
// tree entries found by their text, selected and right-clicked, text put
// into fields. Each sends the events the real gesture sends.
#pragma once

#include <wx/treectrl.h>

#include <string>

class CCustomListCtrl;
class wxTextCtrl;
class wxWindow;

namespace e2e {

// The first row whose column-0 text is `name`; -1 when none.
long RowNamed(const CCustomListCtrl& list, const std::wstring& name);
void ClickRow(CCustomListCtrl& list, long row);
void DoubleClickRow(CCustomListCtrl& list, long row);
void RightClickRow(CCustomListCtrl& list, long row);

// The child of `parent` whose text is `text`, or starts with it followed
// by a blank (a count after the name); invalid when none.
wxTreeItemId TreeChild(wxTreeCtrl& tree, const wxTreeItemId& parent, const std::wstring& text);
// Expands and selects as a click on the entry does.
void ClickTreeItem(wxTreeCtrl& tree, const wxTreeItemId& item);
void RightClickTreeItem(wxTreeCtrl& tree, const wxTreeItemId& item);

// Replaces the text of the field as typing would (the change events go).
void Type(wxTextCtrl* field, const std::wstring& text);
void Type(wxWindow* parent, int id, const std::wstring& text);

}  // namespace e2e
