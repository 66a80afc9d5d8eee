/*
 * Lets the user pick one category of m_doc from a tree that is rebuilt at each ShowModal. When
 * m_editable is set, the user can also create, delete and rename categories through a context menu
 * and in-place labels. Each tree item carries its category id in a CategoryData, and ItemCategory
 * reads it back as 0 for the hidden root or an invalid item, which every handler treats as "no
 * category". Each edit changes the document first, then the tree item, and sets
 * m_categoriesChanged. OK and Cancel first close a running label editor, so the dialog ends only
 * when no editor is open.
 */
#include "Catalog/SelectCategoryDlg.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Catalog/CategoryEdit.h"
#include "Catalog/HDXDoc.h"
#include "Main/Prompter.h"

using namespace hdx;

namespace {

// Item data holding one category id; the tree control owns it once it is passed to AppendItem, and
// ItemCategory is the only reader.
class CategoryData : public wxTreeItemData {
 public:
  explicit CategoryData(uint32_t id) : m_id(id) {}
  uint32_t m_id;
};

// The base name UnusedCategoryName starts from when NewCategory makes a category.
constexpr wchar_t kNewCategoryName[] = L"NewCategory";

}  // namespace

CSelectCategoryDlg::CSelectCategoryDlg(wxWindow* parent) : DialogBase(parent, L"カテゴリを選択してください", false) {
  // Labels are always editable in the control; a begin-edit handler refuses
  // them unless the caller allows editing.
  m_tree = new wxTreeCtrl(this, IDC_CATEGORY_TREE, wxDefaultPosition, wxSize(280, 300),
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxTR_EDIT_LABELS |
                              wxBORDER_THEME);
  Content()->Add(m_tree, 1, wxEXPAND);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 8);
  FinishLayout(wxSize(160, 180));
  Bind(wxEVT_BUTTON, &CSelectCategoryDlg::OnOk, this, wxID_OK);
  Bind(wxEVT_BUTTON, &CSelectCategoryDlg::OnCancel, this, wxID_CANCEL);
  m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CSelectCategoryDlg::OnBeginLabelEdit, this);
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, &CSelectCategoryDlg::OnEndLabelEdit, this);
  // A context menu opened from the keyboard reports wxDefaultPosition, so the mouse position is
  // used instead; either point is turned into tree client coordinates, as ShowContextMenu expects.
  m_tree->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    if (!m_editable) return;
    const wxPoint screen = e.GetPosition() == wxDefaultPosition ? wxGetMousePosition() : e.GetPosition();
    ShowContextMenu(m_tree->ScreenToClient(screen));
  });
}

int CSelectCategoryDlg::ShowModal() {
  // Filled here rather than in the constructor, because the caller sets m_doc and m_categoryId
  // only after construction.
  FillTree();
  return DialogBase::ShowModal();
}

uint32_t CSelectCategoryDlg::ItemCategory(const wxTreeItemId& item) const {
  // The root is added without data, so it and any invalid item give 0, which is never a real
  // category id here.
  if (!item.IsOk()) return 0;
  const auto* data = static_cast<CategoryData*>(m_tree->GetItemData(item));
  return data ? data->m_id : 0;
}

wxTreeItemId CSelectCategoryDlg::SelectedItem() const {
  // The control keeps its current item after UnselectAll, and the hidden
  // root may count as selected: only a highlighted category counts.
  const wxTreeItemId item = m_tree->GetSelection();
  if (!item.IsOk() || item == m_tree->GetRootItem() || !m_tree->IsSelected(item)) return {};
  return item;
}

// Recurses depth first, giving each appended child its id. SortChildren orders only the direct
// children, so every level sorts its own siblings after its subtrees are built.
void CSelectCategoryDlg::AddChildren(const wxTreeItemId& item, const CatalogCategory& category) {
  for (const CatalogCategoryPtr& child : category.m_children) {
    AddChildren(m_tree->AppendItem(item, child->m_name, -1, -1, new CategoryData(child->m_id)), *child);
  }
  m_tree->SortChildren(item);
}

void CSelectCategoryDlg::FillTree() {
  m_tree->DeleteAllItems();
  const wxTreeItemId root = m_tree->AddRoot(L"");
  if (m_doc && m_doc->GetRootCategory()) AddChildren(root, *m_doc->GetRootCategory());
  // With no preselection nothing is selected, and OnOk warns until the user highlights a category.
  if (m_categoryId == 0) return;
  // Depth-first search for the item carrying the preselected id.
  std::vector<wxTreeItemId> pending{root};
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    // The root is skipped and the signed member is compared as unsigned, so a preselected id
    // matches only an item carrying the same id.
    if (item != root && ItemCategory(item) == static_cast<uint32_t>(m_categoryId)) {
      m_tree->SelectItem(item);
      m_tree->EnsureVisible(item);
      return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = m_tree->GetFirstChild(item, cookie); c.IsOk(); c = m_tree->GetNextChild(item, cookie))
      pending.push_back(c);
  }
}

void CSelectCategoryDlg::OnOk(wxCommandEvent&) {
  // While an in-place editor is open, Enter reaches this handler; ending the edit without cancel
  // commits the text through OnEndLabelEdit and keeps the dialog open.
  if (m_editable && m_tree->GetEditControl()) {
    // Enter while a label is edited ends the editing only.
    m_tree->EndEditLabel(m_tree->GetFocusedItem(), false);
    return;
  }
  const wxTreeItemId item = SelectedItem();
  if (!item.IsOk()) {
    GetPrompter().Message(L"カテゴリを選択してください。", L"Warning", MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  // The chosen id goes back to the caller through the same member that carried the preselection.
  m_categoryId = static_cast<int>(ItemCategory(item));
  EndModal(wxID_OK);
}

void CSelectCategoryDlg::OnCancel(wxCommandEvent&) {
  if (m_editable && m_tree->GetEditControl()) {
    // Escape during an edit cancels it; OnEndLabelEdit still runs and keeps the category's current
    // name.
    m_tree->EndEditLabel(m_tree->GetFocusedItem(), true);
    return;
  }
  EndModal(wxID_CANCEL);
}

void CSelectCategoryDlg::ShowContextMenu(const wxPoint& point) {
  if (!m_editable || !m_doc) return;
  int flags = 0;
  const wxTreeItemId item = m_tree->HitTest(point, flags);
  std::vector<PopupMenuEntry> menu;
  // Only a hit on the item itself counts; a click on blank space or indentation offers "new" alone
  // and clears the selection, so NewCategory falls back to the root.
  if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEM)) {
    m_tree->SelectItem(item);
    menu = {MenuCommand(ID_SELCATEGORY_NEW, L"新規カテゴリを作成"), MenuCommand(ID_SELCATEGORY_DELETE, L"カテゴリを削除"),
            MenuCommand(ID_SELCATEGORY_RENAME, L"カテゴリ名を変更")};
  } else {
    m_tree->UnselectAll();
    menu = {MenuCommand(ID_SELCATEGORY_NEW, L"新規カテゴリを作成")};
  }
  // The menu's result goes straight to RunCommand, where any id other than the three does nothing.
  RunCommand(GetPrompter().PopupMenu(menu));
}

void CSelectCategoryDlg::RunCommand(int id) {
  if (!m_editable || !m_doc) return;
  switch (id) {
    case ID_SELCATEGORY_NEW: NewCategory(); return;
    case ID_SELCATEGORY_DELETE: DeleteCategory(); return;
    case ID_SELCATEGORY_RENAME: RenameCategory(); return;
    default: return;
  }
}

void CSelectCategoryDlg::NewCategory() {
  wxTreeItemId parentItem = SelectedItem();
  // With nothing highlighted, the new category goes directly under the document's root category.
  if (!parentItem.IsOk()) parentItem = m_tree->GetRootItem();
  const CatalogCategoryPtr parent =
      parentItem == m_tree->GetRootItem() ? m_doc->GetRootCategory() : m_doc->FindCategory(ItemCategory(parentItem));
  if (!parent) return;
  const CatalogCategoryPtr category = m_doc->NewCategory();
  // An unused name, so that a cancelled label edit leaves a valid one.
  category->m_name = UnusedCategoryName(*parent, kNewCategoryName);
  parent->AddChild(category);
  m_doc->SetModifiedFlag();
  m_doc->m_categoriesChanged = true;
  const wxTreeItemId item = m_tree->AppendItem(parentItem, category->m_name, -1, -1, new CategoryData(category->m_id));
  // The hidden root cannot be shown expanded, so only a real parent is opened to reveal the new
  // child.
  if (parentItem != m_tree->GetRootItem()) m_tree->Expand(parentItem);
  m_tree->SelectItem(item);
  m_tree->SetFocus();
  // The label editor opens on the new item, and its outcome goes through OnEndLabelEdit like a
  // rename; a cancel keeps the unused name.
  m_tree->EditLabel(item);
}

void CSelectCategoryDlg::DeleteCategory() {
  const wxTreeItemId item = SelectedItem();
  if (!item.IsOk()) return;
  const uint32_t id = ItemCategory(item);
  // An id of 0 is never looked up in the document.
  const CatalogCategoryPtr category = id == 0 ? nullptr : m_doc->FindCategory(id);
  if (!category) return;
  // The user can still decline here, and then neither the document nor the tree changes.
  if (!ConfirmCategoryDelete(*m_doc, *category)) return;
  m_doc->DeleteCategory(id);
  m_doc->m_categoriesChanged = true;
  // Deleting the item also removes its child items, mirroring the subtree removed from the
  // document.
  m_tree->Delete(item);
}

void CSelectCategoryDlg::RenameCategory() {
  const wxTreeItemId item = SelectedItem();
  if (!item.IsOk()) return;
  m_tree->SetFocus();
  m_tree->EditLabel(item);
}

void CSelectCategoryDlg::OnBeginLabelEdit(wxTreeEvent& event) {
  // Vetoing keeps the root and a non-editable dialog out of label editing even though the control
  // style allows it.
  if (!m_editable || ItemCategory(event.GetItem()) == 0) event.Veto();
}

void CSelectCategoryDlg::OnEndLabelEdit(wxTreeEvent& event) {
  // The label is set here once the name is taken, never by the control.
  event.Veto();
  const wxTreeItemId item = event.GetItem();
  const uint32_t id = ItemCategory(item);
  const CatalogCategoryPtr category = id == 0 || !m_doc ? nullptr : m_doc->FindCategory(id);
  if (!category || !category->m_parent) {
    GetPrompter().Message(L"Runtime Error", L"Error", MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  // A cancelled edit checks the name the category already has among its siblings instead of the
  // typed text.
  const std::wstring name = event.IsEditCancelled() ? category->m_name : event.GetLabel().ToStdWstring();
  const CategoryNameCheck check = CheckCategoryName(*category->m_parent, category.get(), name);
  if (check != CategoryNameCheck::kOk) {
    GetPrompter().Message(CategoryNameMessage(check), L"Information", MessageButtons::Ok, MessageIcon::Warning);
    // The control is still closing its editor: start the next one after it.
    CallAfter([this, item] {
      if (item.IsOk()) m_tree->EditLabel(item);
    });
    return;
  }
  category->m_name = name;
  m_tree->SetItemText(item, name);
  m_tree->SelectItem(item);
  m_doc->m_categoriesChanged = true;
  m_doc->SetModifiedFlag();
}
