/*
 * Fills a tree control with four fixed sections (all catalogs, categories, tags and saved queries)
 * and turns selections and context-menu commands into document changes and view hints. Each item
 * carries a ValueData number, which ItemValue reads back: an encoded category value, a saved query
 * id, or 0 for section roots and tags. TopOf finds the section an item lies in, and that section
 * decides what a selection or menu command does. The Fill methods rebuild a section whole when
 * hints, app messages or the document's category flag report a change. Single creations, renames
 * and deletions patch the tree in place.
 */
#include "View/FolderPane.h"

#include <wx/artprov.h>

#include <algorithm>

#include "Catalog/CategoryEdit.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/Prompter.h"
#include "View/CatalogTreeModel.h"
#include "Search/QuerySearchingDlg.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "ui/TreeButtons.h"
#include "ui/WxColours.h"
#include "util/FontConvert.h"

using fqx::FrameMessage;
using namespace hdx;

namespace {

// Each value is an index into the image list, so the order must match the art IDs loaded in the
// constructor.
enum NavigatorImage { kAll, kCategories, kCategory, kTags, kTag, kQueries, kQuery };

class ValueData : public wxTreeItemData {
 public:
  explicit ValueData(uint32_t value) : m_value(value) {}
  uint32_t m_value;
};

constexpr wchar_t kCategoryExists[] = L"そのカテゴリはすでに存在しています。";

// Shows why a name is refused; true when it is taken.
bool NameAccepted(const CatalogCategory& parent, const CatalogCategory* self, const std::wstring& name) {
  // Returns true only for kOk. Every other outcome shows an error: the local text for a duplicate
  // name, CategoryNameMessage for the rest.
  const CategoryNameCheck check = CheckCategoryName(parent, self, name);
  if (check == CategoryNameCheck::kOk) return true;
  const std::wstring text = check == CategoryNameCheck::kExists ? kCategoryExists : CategoryNameMessage(check);
  GetPrompter().Message(text, L"Error", MessageButtons::Ok, MessageIcon::Error);
  return false;
}

}  // namespace

CFolderPane::CFolderPane(wxWindow* parent, HDXDoc* doc)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_THEME |
                     wxWANTS_CHARS),
      m_doc(doc) {
  if (m_doc) m_doc->AddView(this);
  // There is one bitmap per NavigatorImage value, in the same order. A missing bitmap becomes a
  // blank 16 by 16 one and a bitmap of another width is rescaled, so the list stays aligned with
  // the enum.
  const wxArtID ids[] = {wxART_HARDDISK,   wxART_FOLDER, wxART_FOLDER_OPEN, wxART_LIST_VIEW,
                         wxART_NORMAL_FILE, wxART_FIND,   wxART_FIND_AND_REPLACE};
  for (const wxArtID& id : ids) {
    wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_OTHER, wxSize(16, 16));
    if (!bitmap.IsOk()) bitmap = wxBitmap(16, 16);
    if (bitmap.GetWidth() != 16) bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(16, 16));
    m_images.Add(bitmap);
  }
  SetImageList(&m_images);
  // The root is hidden, so the four sections show as the top level; each section root carries
  // value 0.
  const wxTreeItemId root = AddRoot(L"");
  m_allRoot = AppendItem(root, L"全てのカタログ", kAll, kAll, new ValueData(0));
  m_categoryRoot = AppendItem(root, L"カテゴリ", kCategories, kCategories, new ValueData(0));
  m_tagRoot = AppendItem(root, L"タグ", kTags, kTags, new ValueData(0));
  m_queryRoot = AppendItem(root, L"検索クエリ", kQueries, kQueries, new ValueData(0));
  Bind(wxEVT_TREE_SEL_CHANGED, &CFolderPane::OnSelChanged, this);
  // Right-click selects the item first, because the menu commands act on the selection.
  Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& e) {
    if (!e.GetItem().IsOk()) return;
    SelectItem(e.GetItem());
    ShowContextMenu();
  });
  // Tab moves focus through the sink, forward with (1, 0) and backward with (4, 2); with no sink
  // installed, Tab is swallowed. Every other key goes on to the tree.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_TAB) {
      e.Skip();
      return;
    }
    if (!m_focusPane) return;
    if (e.ShiftDown()) m_focusPane(4, 2);
    else m_focusPane(1, 0);
  });
  // The category chooser changes categories without a hint.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
    // Polled at idle because that change comes without a hint; the flag is cleared before the
    // refill.
    e.Skip();
    if (m_doc && m_doc->m_categoriesChanged) {
      m_doc->m_categoriesChanged = false;
      FillCategories();
    }
  });
  OnInitialUpdate();
}

CFolderPane::~CFolderPane() {
  if (m_doc) m_doc->RemoveView(this);
}

// Invalid items and items without data read as 0, the same value as a section root.
uint32_t CFolderPane::ItemValue(const wxTreeItemId& item) const {
  if (!item.IsOk()) return 0;
  const auto* data = static_cast<ValueData*>(GetItemData(item));
  return data ? data->m_value : 0;
}

void CFolderPane::OnInitialUpdate() {
  UpdateCatalogCount();
  FillCategories();
  FillTags();
  FillQueries();
}

void CFolderPane::UpdateCatalogCount() {
  SetItemText(m_allRoot, fqx::FormatString(L"全てのカタログ (%u)",
                                           static_cast<unsigned>(m_doc ? m_doc->m_catalogs.size() : 0)));
}

void CFolderPane::AddCategories(const wxTreeItemId& parent, const CatalogCategory& category) {
  for (const CatalogCategoryPtr& child : category.m_children) {
    // Depth first: each category's children are appended under it before its next sibling is
    // added.
    const wxTreeItemId item =
        AppendItem(parent, child->m_name, kCategory, kCategory, new ValueData(MakeTreeValue(TREE_VALUE_CATEGORY,
                                                                                             child->m_id)));
    AddCategories(item, *child);
  }
}

// Called by SortChildren; labels that TreeLabelLess orders neither way compare equal.
int CFolderPane::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) {
  const std::wstring x = GetItemText(a).ToStdWstring(), y = GetItemText(b).ToStdWstring();
  if (TreeLabelLess(x, y)) return -1;
  return TreeLabelLess(y, x) ? 1 : 0;
}

void CFolderPane::FillCategories() {
  Collapse(m_categoryRoot);
  DeleteChildren(m_categoryRoot);
  if (m_doc && m_doc->GetRootCategory()) AddCategories(m_categoryRoot, *m_doc->GetRootCategory());
  // Only the first level is sorted; deeper categories keep the document's child order.
  SortChildren(m_categoryRoot);
}

void CFolderPane::FillTags() {
  Collapse(m_tagRoot);
  DeleteChildren(m_tagRoot);
  // Tags carry value 0, so a selected tag is known only by its text.
  const size_t count = m_doc ? m_doc->m_tagList.size() : 0;
  for (size_t i = 0; i < count; ++i) AppendItem(m_tagRoot, m_doc->m_tagList[i], kTag, kTag, new ValueData(0));
  SetItemText(m_tagRoot, fqx::FormatString(L"タグ (%u)", static_cast<unsigned>(count)));
}

void CFolderPane::FillQueries() {
  // The section's expanded state survives the rebuild; nested items start collapsed.
  const bool expanded = IsExpanded(m_queryRoot);
  Collapse(m_queryRoot);
  DeleteChildren(m_queryRoot);
  const std::vector<QueryItem>& queries = GetSys().queryItems.GetItems();
  // PlaceQueries gives each query the index of its parent entry, or a negative value for the top
  // level. Each parent index must point at an earlier entry, because items holds only entries
  // already appended.
  const std::vector<int> parents = PlaceQueries(queries);
  std::vector<wxTreeItemId> items;
  for (size_t i = 0; i < queries.size(); ++i) {
    const wxTreeItemId parent = parents[i] < 0 ? m_queryRoot : items[static_cast<size_t>(parents[i])];
    items.push_back(AppendItem(parent, queries[i].name, kQuery, kQuery,
                               new ValueData(static_cast<uint32_t>(queries[i].id))));
  }
  if (expanded) Expand(m_queryRoot);
}

// Searches depth first below start and returns start itself when nothing matches. A recursive call
// that hands back its own argument therefore means a miss in that subtree, and callers must
// compare the result with start, not only test IsOk.
wxTreeItemId CFolderPane::FindItemByValue(const wxTreeItemId& start, uint32_t value) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(start, cookie); c.IsOk(); c = GetNextChild(start, cookie)) {
    if (ItemValue(c) == value) return c;
    const wxTreeItemId below = FindItemByValue(c, value);
    if (below != c) return below;
  }
  return start;
}

// Climbs until the parent is the hidden root, so a section root maps to itself and any item below
// it maps to its section root.
wxTreeItemId CFolderPane::TopOf(wxTreeItemId item) const {
  while (item.IsOk() && GetItemParent(item).IsOk() && GetItemParent(item) != GetRootItem()) item = GetItemParent(item);
  return item;
}

void CFolderPane::OnSelChanged(wxTreeEvent& e) {
  const wxTreeItemId item = e.GetItem();
  if (!item.IsOk() || !m_doc) return;
  // Selecting a section root other than all catalogs does nothing.
  const wxTreeItemId top = TopOf(item);
  if (top == m_allRoot) {
    m_doc->UpdateAllViews(this, UPDATE_HINT_SEL_CATALOGS);
  } else if (top == m_categoryRoot && item != top) {
    // The category id is taken out of the encoded value with TreeValueId; a category no longer in
    // the document changes nothing.
    if (const CatalogCategoryPtr category = m_doc->FindCategory(TreeValueId(ItemValue(item)))) {
      GetSys().SetCurrentCategory(category->m_id);
      m_doc->UpdateAllViews(this, UPDATE_HINT_SEL_CATEGORY);
    }
  } else if (top == m_tagRoot && item != top) {
    // The current tag is set before the hint goes out, so the views read the new tag.
    GetSys().currentTag = GetItemText(item).ToStdWstring();
    m_doc->UpdateAllViews(this, UPDATE_HINT_SEL_TAG);
  } else if (top == m_queryRoot && item != top) {
    QueryItem query;
    // A query id not in the saved list is ignored.
    if (!GetSys().queryItems.FindQuery(static_cast<int32_t>(ItemValue(item)), query)) return;
    if (m_runQuery) m_runQuery(query);
    else LibraryLogLine(LOG_CHANNEL_TRACE, L"CFolderPane: saved query selected: " + query.name);
  }
}

void CFolderPane::OnUpdate(hdx::DocumentView*, int hint, const void*) {
  // Adding or removing a catalog refreshes the count, tags and categories. A modified catalog
  // rebuilds the document's tag list first, so FillTags shows the new tags.
  switch (hint) {
    case UPDATE_HINT_SEL_FOLDER: SelectItem(m_allRoot); return;
    case UPDATE_HINT_CREATE_CATALOG:
    case UPDATE_HINT_DELETE_CATALOG:
      UpdateCatalogCount();
      FillTags();
      FillCategories();
      return;
    case UPDATE_HINT_UPDATE_CATALOG:
    case UPDATE_HINT_UPDATE_TAGS: FillTags(); return;
    case UPDATE_HINT_MODIFY_CATALOG:
      if (m_doc) m_doc->RebuildTagList();
      FillTags();
      FillCategories();
      return;
    default: return;
  }
}

// Every message returns 0, handled or not.
fqx::MsgResult CFolderPane::OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) {
  switch (static_cast<FrameMessage>(msg)) {
    case FrameMessage::WM_APP_SELECT_ALL_CATALOGS: SelectItem(m_allRoot); return 0;
    case FrameMessage::WM_APP_SETTINGS_CHANGED: ApplySettings(); return 0;
    default: return 0;
  }
}

void CFolderPane::ApplySettings() {
  const Options& o = GetSys().options;
  SetBackgroundColour(ToWxColour(o.ColorSet[COLOR_SET_BASE].back));
  SetForegroundColour(ToWxColour(o.ColorSet[COLOR_SET_BASE].text));
  SetTreeButtonColours(*this, ToWxColour(o.ColorSet[COLOR_SET_TREE_LINE].text),
                       ToWxColour(o.ColorSet[COLOR_SET_BASE].text));
  // A font that fails conversion leaves the current one.
  const wxFont font = FontFromLogFont(o.FontFolderPane);
  if (font.IsOk()) SetFont(font);
  Refresh();
}

// Only the category and query sections have menus. A section root offers creation only; an item
// below it also offers delete and rename, and a saved query also offers edit.
void CFolderPane::ShowContextMenu() {
  const wxTreeItemId item = GetSelection();
  const wxTreeItemId top = TopOf(item);
  std::vector<PopupMenuEntry> menu;
  if (top == m_categoryRoot) {
    if (item == top) {
      menu = {MenuCommand(ID_CATEGORY_NEW, L"新規カテゴリの作成")};
    } else {
      menu = {MenuCommand(ID_CATEGORY_NEW, L"新規カテゴリを作成"),
              MenuCommand(ID_CATEGORY_DELETE, L"カテゴリを削除"),
              MenuCommand(ID_CATEGORY_RENAME, L"カテゴリ名を変更")};
    }
  } else if (top == m_queryRoot) {
    if (item == top) {
      menu = {MenuCommand(ID_QUERY_NEW, L"検索クエリの新規作成")};
    } else {
      menu = {MenuCommand(ID_QUERY_NEW, L"検索クエリの新規作成"),
              MenuCommand(ID_QUERY_DELETE, L"検索クエリを削除"),
              MenuCommand(ID_QUERY_RENAME, L"検索クエリの名前を変更"),
              MenuCommand(ID_QUERY_EDIT, L"検索クエリの編集")};
    }
  } else {
    return;
  }
  RunCommand(GetPrompter().PopupMenu(menu));
}

// Each command acts on the current selection; unknown ids are ignored.
void CFolderPane::RunCommand(int id) {
  switch (id) {
    case ID_CATEGORY_NEW: NewCategory(); break;
    case ID_CATEGORY_RENAME: RenameCategory(); break;
    case ID_CATEGORY_DELETE: DeleteCategory(); break;
    case ID_QUERY_DELETE: DeleteQuery(); break;
    case ID_QUERY_RENAME: RenameQuery(); break;
    case ID_QUERY_NEW: NewQuery(); break;
    case ID_QUERY_EDIT: EditQuery(); break;
    default: break;
  }
}

void CFolderPane::NewCategory() {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk() || !m_doc) return;
  // The new category goes under the selected one, or under the document's root category when the
  // section root is selected.
  const CatalogCategoryPtr parent =
      item == m_categoryRoot ? m_doc->GetRootCategory() : m_doc->FindCategory(TreeValueId(ItemValue(item)));
  if (!parent) return;
  std::wstring name;
  // Cancelling, or entering an empty name, does nothing.
  if (!GetPrompter().InputText(L"カテゴリの作成", false, &name) || name.empty()) return;
  if (!NameAccepted(*parent, nullptr, name)) return;
  const CatalogCategoryPtr category = m_doc->NewCategory();
  category->m_name = name;
  parent->AddChild(category);
  m_doc->SetModifiedFlag();
  // The item is appended at the end of its level without resorting; the next FillCategories sorts
  // it.
  AppendItem(item, name, kCategory, kCategory, new ValueData(MakeTreeValue(TREE_VALUE_CATEGORY, category->m_id)));
  Expand(item);
  SetFocus();
}

void CFolderPane::RenameCategory() {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk() || !m_doc || item == m_categoryRoot) return;
  std::wstring name = GetItemText(item).ToStdWstring();
  if (!GetPrompter().InputText(L"カテゴリ名の編集", false, &name)) return;
  const CatalogCategoryPtr category = m_doc->FindCategory(TreeValueId(ItemValue(item)));
  if (!category) return;
  // A category without a parent skips the name check.
  if (category->m_parent && !NameAccepted(*category->m_parent, category.get(), name)) return;
  category->m_name = name;
  SetItemText(item, name);
  m_doc->SetModifiedFlag();
}

void CFolderPane::DeleteCategory() {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk() || !m_doc || item == m_categoryRoot) return;
  const uint32_t id = TreeValueId(ItemValue(item));
  const CatalogCategoryPtr category = m_doc->FindCategory(id);
  if (!category) return;
  // Deleting takes its sub-categories with it and unfiles their catalogs.
  if (!ConfirmCategoryDelete(*m_doc, *category)) return;
  // The document drops the category before the tree item is deleted, and the other views are told
  // before the selection moves to all catalogs.
  m_doc->DeleteCategory(id);
  Delete(item);
  m_doc->SetModifiedFlag();
  // The other panes may show the category's catalogs.
  m_doc->UpdateAllViews(this, UPDATE_HINT_UPDATE_CATALOGS);
  SelectItem(m_allRoot);
}

void CFolderPane::DeleteQuery() {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk()) return;
  QueryItem query;
  if (!GetSys().queryItems.FindQuery(static_cast<int32_t>(ItemValue(item)), query)) return;
  // The confirmation names the query. Only Yes removes it, and then the whole section is rebuilt
  // from the saved list.
  const std::wstring text = fqx::FormatString(L"「%s」を削除してもよろしいですか？", query.name.c_str());
  if (GetPrompter().Message(text, L"", MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes) return;
  GetSys().queryItems.RemoveQuery(query.id);
  FillQueries();
}

void CFolderPane::NewQuery() {
  std::wstring name;
  if (!GetPrompter().InputText(L"検索クエリの新規作成", false, &name) || name.empty()) return;
  const wxTreeItemId item = GetSelection();
  // The selected item's value becomes the parent id, with 0 meaning top level; NewSavedQuery
  // returns 0 when no query was made.
  const int32_t parentId = item.IsOk() && item != m_queryRoot ? static_cast<int32_t>(ItemValue(item)) : 0;
  if (NewSavedQuery(this, name, parentId) == 0) return;
  FillQueries();
  Expand(m_queryRoot);
  // The rebuild collapses nested items, so the parent is found again by its value and expanded to
  // show the new child.
  if (parentId != 0) {
    const wxTreeItemId parent = FindItemByValue(m_queryRoot, static_cast<uint32_t>(parentId));
    if (parent.IsOk()) Expand(parent);
  }
}

void CFolderPane::EditQuery() {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk()) return;
  QueryItem query;
  if (!GetSys().queryItems.FindQuery(static_cast<int32_t>(ItemValue(item)), query)) return;
  // The dialog is handed the query found by the selected item's id.
  EditSavedQuery(this, query);
}

void CFolderPane::RenameQuery() {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk()) return;
  QueryItem query;
  if (!GetSys().queryItems.FindQuery(static_cast<int32_t>(ItemValue(item)), query)) return;
  std::wstring name = query.name;
  // Cancelling leaves the saved list and the label as they are; otherwise both get the new name.
  if (!GetPrompter().InputText(L"検索クエリ名の編集", false, &name)) return;
  query.name = name;
  GetSys().queryItems.UpdateQuery(query);
  SetItemText(item, name);
}
