#include "e2e/support/Controls.h"

#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "View/CustomListCtrl.h"
#include "ui/support/GuiTest.h"

namespace e2e {
namespace {

void SendMouse(CCustomListCtrl& list, long row, wxEventType type) {
  wxWindow* body = list.GetBody();
  const wxRect rect = list.GetRowRect(row);
  wxMouseEvent event(type);
  event.SetEventObject(body);
  event.SetPosition(wxPoint(rect.x + std::min(rect.width / 2, 20), rect.y + rect.height / 2));
  event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
  event.m_rightDown = type == wxEVT_RIGHT_DOWN;
  body->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

long RowNamed(const CCustomListCtrl& list, const std::wstring& name) {
  for (long row = 0; row < list.GetItemCount(); ++row)
    if (list.GetItemText(row, 0).ToStdWstring() == name) return row;
  return -1;
}

void ClickRow(CCustomListCtrl& list, long row) {
  ASSERT_GE(row, 0);
  list.EnsureVisible(row);
  SendMouse(list, row, wxEVT_LEFT_DOWN);
  SendMouse(list, row, wxEVT_LEFT_UP);
  guitest::Pump(2);
}

void DoubleClickRow(CCustomListCtrl& list, long row) {
  ASSERT_GE(row, 0);
  list.EnsureVisible(row);
  SendMouse(list, row, wxEVT_LEFT_DOWN);
  SendMouse(list, row, wxEVT_LEFT_UP);
  SendMouse(list, row, wxEVT_LEFT_DCLICK);
  SendMouse(list, row, wxEVT_LEFT_UP);
  guitest::Pump(2);
}

void RightClickRow(CCustomListCtrl& list, long row) {
  ASSERT_GE(row, 0);
  list.EnsureVisible(row);
  SendMouse(list, row, wxEVT_RIGHT_DOWN);
}

wxTreeItemId TreeChild(wxTreeCtrl& tree, const wxTreeItemId& parent, const std::wstring& text) {
  if (!parent.IsOk()) return {};
  if (tree.ItemHasChildren(parent) && !tree.IsExpanded(parent)) tree.Expand(parent);
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie)) {
    const std::wstring label = tree.GetItemText(c).ToStdWstring();
    if (label == text || label.rfind(text + L" ", 0) == 0) return c;
  }
  return {};
}

void ClickTreeItem(wxTreeCtrl& tree, const wxTreeItemId& item) {
  ASSERT_TRUE(item.IsOk());
  tree.EnsureVisible(item);
  tree.SelectItem(item);
  guitest::Pump(2);
}

void RightClickTreeItem(wxTreeCtrl& tree, const wxTreeItemId& item) {
  ASSERT_TRUE(item.IsOk());
  wxTreeEvent event(wxEVT_TREE_ITEM_RIGHT_CLICK, &tree, item);
  tree.GetEventHandler()->ProcessEvent(event);
}

void Type(wxTextCtrl* field, const std::wstring& text) {
  ASSERT_NE(nullptr, field);
  field->SetValue(text);
}

void Type(wxWindow* parent, int id, const std::wstring& text) { Type(guitest::TextCtrl(parent, id), text); }

}  // namespace e2e
