/*
 * Shows the document's catalogs as a tree under a hidden root and lets the user pick, rename,
 * delete, inspect and rescan them. Each item carries a packed value (kind and id) that GetItemIds
 * turns into catalog and folder ids. Folders are filled lazily: an item with subfolders gets a
 * placeholder child until OnExpanding or DrillTreeItem calls FillFolderItem, which sets the
 * folder's filled flag. ShowCatalogs and catalog updates clear those flags, because the tree items
 * are gone. Selection changes are debounced through m_timer and SelectionDebounce before Announce
 * tells the system, the views and the panels.
 */
#include "View/CatalogPane.h"

#include <wx/artprov.h>
#include <wx/utils.h>

#include "Catalog/CatalogPropertyDlg.h"
#include "Catalog/CatalogPropertyEdit.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "View/HDXView.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/win_time.h"
#include "ui/TreeButtons.h"
#include "ui/WxColours.h"
#include "util/FontConvert.h"

using fqx::FrameMessage;
using namespace hdx;

namespace {

// These indexes follow the order of the art ids in BuildImages, so kArchive shows the normal-file
// icon and kNetwork the home icon.
enum PaneImage { kDisc, kFolder, kFolderOpen, kArchive, kHardDisk, kNetwork, kRemovable };

class ValueData : public wxTreeItemData {
 public:
  explicit ValueData(uint32_t value) : m_value(value) {}
  uint32_t m_value;
};

void Error(const wchar_t* line) { LibraryLogLine(LOG_CHANNEL_ERROR, line); }
void Trace(const wchar_t* line) { LibraryLogLine(LOG_CHANNEL_TRACE, line); }

// The tree's label order for the top level.
class LabelOrder {
 public:
  // Builds a three-way compare from the strict less-than: labels are equal when neither sorts
  // before the other.
  static int Compare(const wxString& a, const wxString& b) {
    const std::wstring x = a.ToStdWstring(), y = b.ToStdWstring();
    if (TreeLabelLess(x, y)) return -1;
    return TreeLabelLess(y, x) ? 1 : 0;
  }
};

}  // namespace

CCatalogPane::CCatalogPane(wxWindow* parent, HDXDoc* doc)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT | wxTR_SINGLE |
                     wxBORDER_THEME | wxWANTS_CHARS),
      m_doc(doc),
      m_debounce(platform::SteadyTickClock()) {
  // The pane registers as a document view, so OnUpdate receives the document's hints; the
  // destructor unregisters it.
  if (m_doc) m_doc->AddView(this);
  m_timer.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); }, m_timer.GetId());
  Bind(wxEVT_TREE_SEL_CHANGED, &CCatalogPane::OnSelChanged, this);
  Bind(wxEVT_TREE_ITEM_EXPANDING, &CCatalogPane::OnExpanding, this);
  Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& e) {
    // Only top-level items, the catalogs, may have their label edited; folder edits are vetoed.
    if (GetItemParent(e.GetItem()) != GetRootItem()) e.Veto();
  });
  Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& e) {
    if (e.IsEditCancelled()) return;
    // The pane sets the text itself; an empty one keeps the old name.
    e.Veto();
    if (!e.GetLabel().empty()) RenameCatalog(e.GetItem(), e.GetLabel().ToStdWstring());
  });
  Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& e) {
    const wxTreeItemId sel = GetSelection();
    if (e.GetKeyCode() == WXK_F2 && sel.IsOk() && GetItemParent(sel) == GetRootItem()) EditLabel(sel);
    else e.Skip();
  });
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_TAB) {
      e.Skip();
      return;
    }
    // Tab asks the owner to move focus: pane 0 with Shift, pane 2 without. Nothing happens when no
    // callback is set.
    if (m_focusPane) m_focusPane(e.ShiftDown() ? 0 : 2, 0);
  });
  Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& e) {
    if (!e.GetItem().IsOk()) return;
    // Right-click selects the item first because the menu commands act on GetSelection. Only
    // catalog items get the menu.
    SelectItem(e.GetItem());
    if (TreeValueKindOf(ItemValue(e.GetItem())) == TREE_VALUE_CATALOG) ShowContextMenu();
  });
  BuildImages();
  OnInitialUpdate();
}

CCatalogPane::~CCatalogPane() {
  // The timer is stopped first, so no pending OnTimer runs against a pane being destroyed.
  m_timer.Stop();
  if (m_doc) m_doc->RemoveView(this);
}

void CCatalogPane::BuildImages() {
  const wxSize size(16, 16);
  const wxArtID ids[] = {wxART_CDROM, wxART_FOLDER, wxART_FOLDER_OPEN, wxART_NORMAL_FILE,
                         wxART_HARDDISK, wxART_GO_HOME, wxART_REMOVABLE};
  for (const wxArtID& id : ids) {
    wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_OTHER, size);
    // Missing art becomes a blank 16×16 bitmap and other sizes are rescaled, so every entry is
    // 16×16 and the list indexes stay aligned with PaneImage.
    if (!bitmap.IsOk()) bitmap = wxBitmap(16, 16);
    if (bitmap.GetWidth() != 16) bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(16, 16));
    m_images.Add(bitmap);
  }
  SetImageList(&m_images);
}

void CCatalogPane::OnInitialUpdate() {
  m_initialized = true;
  // Notifications are enabled before the first fill, so later user selections are announced.
  m_notify = true;
  ShowFiltered({});
}

uint32_t CCatalogPane::ItemValue(const wxTreeItemId& item) const {
  if (!item.IsOk()) return 0;
  const auto* data = static_cast<ValueData*>(GetItemData(item));
  // The hidden root and placeholders without data yield 0.
  return data ? data->m_value : 0;
}

void CCatalogPane::GetItemIds(const wxTreeItemId& item, uint32_t* catalogId, uint32_t* folderId) const {
  std::vector<uint32_t> chain;
  // Collects values from the item up to just below the hidden root, innermost first. TreeItemIds
  // derives both ids from that chain.
  for (wxTreeItemId i = item; i.IsOk() && i != GetRootItem(); i = GetItemParent(i)) chain.push_back(ItemValue(i));
  TreeItemIds(chain, catalogId, folderId);
}

int CCatalogPane::ImageOfCatalog(const Catalog& catalog) const {
  switch (catalog.m_diskType) {
    case DISK_TYPE_DISC: return kDisc;
    case DISK_TYPE_NETWORK: return kNetwork;
    case DISK_TYPE_REMOVABLE: return kRemovable;
    // Any disk type not listed here gets the hard-disk image.
    default: return kHardDisk;
  }
}

void CCatalogPane::ShowFiltered(const CatalogFilter& filter) {
  ShowCatalogs(m_doc ? CatalogsToShow(*m_doc, filter) : std::vector<Catalog*>{});
}

void CCatalogPane::ShowCatalogs(const std::vector<Catalog*>& catalogs) {
  Freeze();
  // Announcements stay off while items are deleted and added, so selection changes caused by the
  // rebuild reach no one.
  m_notify = false;
  DeleteAllItems();
  AddRoot(L"");
  for (Catalog* catalog : catalogs) InsertCatalogItem(catalog);
  SortTopLevel();
  m_notify = true;
  Thaw();
  // All folder items were just deleted, so the filled flags are cleared; expanding or drilling
  // then fills them again instead of searching for items that no longer exist.
  for (Catalog* catalog : catalogs) {
    if (!catalog->GetRootFolder()) continue;
    ClearTreeFilled(catalog->GetRootFolder().get());
  }
}

void CCatalogPane::SortTopLevel() { SortChildren(GetRootItem()); }

// wxTreeCtrl calls this from SortChildren, so the top level follows TreeLabelLess.
int CCatalogPane::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) {
  return LabelOrder::Compare(GetItemText(a), GetItemText(b));
}

wxTreeItemId CCatalogPane::InsertCatalogItem(Catalog* catalog) {
  // Catalogs without a root folder get no tree item.
  if (!catalog || !catalog->GetRootFolder()) return wxTreeItemId();
  const int image = ImageOfCatalog(*catalog);
  const wxTreeItemId item = AppendItem(GetRootItem(), catalog->m_name, image, image,
                                       new ValueData(MakeTreeValue(TREE_VALUE_CATALOG, catalog->m_id)));
  if (HasTreeChild(catalog->GetRootFolder().get())) {
    // The placeholder makes the tree draw an expand button before any children exist;
    // FillFolderItem later replaces it.
    AppendItem(item, kTreePlaceholderText, -1, -1, new ValueData(kTreePlaceholderValue));
  }
  return item;
}

void CCatalogPane::FillFolderItem(const wxTreeItemId& item, CatalogFolder* folder) {
  // Removes the placeholder, or any earlier items, before adding the real children.
  DeleteChildren(item);
  for (CatalogItem* child : TreeChildren(folder)) {
    const bool archive = child->m_kind == ITEM_KIND_ARCHIVE;
    const wxTreeItemId added = AppendItem(item, std::wstring(child->m_name), archive ? kArchive : kFolder, -1,
                                          new ValueData(MakeTreeValue(TREE_VALUE_FOLDER, child->m_id)));
    // Folders show the open-folder image when selected or expanded, while archives keep the
    // archive image in every state.
    SetItemImage(added, archive ? kArchive : kFolderOpen, wxTreeItemIcon_Selected);
    SetItemImage(added, archive ? kArchive : kFolderOpen, wxTreeItemIcon_Expanded);
    if (HasTreeChild(static_cast<CatalogFolder*>(child))) {
      AppendItem(added, kTreePlaceholderText, -1, -1, new ValueData(kTreePlaceholderValue));
    }
  }
  // The flag tells OnExpanding and DrillTreeItem that this folder's child items now exist.
  folder->m_state |= ITEM_STATE_CHILDREN_FILLED;
}

wxTreeItemId CCatalogPane::FindCatalogItem(uint32_t catalogId) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(GetRootItem(), cookie); c.IsOk(); c = GetNextChild(GetRootItem(), cookie)) {
    // Only the id parts are compared, so `catalogId` may be either a plain id or a packed tree
    // value.
    if (TreeValueId(ItemValue(c)) == TreeValueId(catalogId)) return c;
  }
  Error(L"CCatalogPane.FindCatalogItem : カタログのツリーアイテムが見つかりませんでした。");
  return wxTreeItemId();
}

// Searches depth-first through items already in the tree; unfilled folders hold only their
// placeholder.
wxTreeItemId CCatalogPane::FindTreeItemById(const wxTreeItemId& start, uint32_t id) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(start, cookie); c.IsOk(); c = GetNextChild(start, cookie)) {
    if (TreeValueId(ItemValue(c)) == TreeValueId(id)) return c;
    if (ItemHasChildren(c)) {
      const wxTreeItemId found = FindTreeItemById(c, id);
      if (found.IsOk()) return found;
    }
  }
  return wxTreeItemId();
}

wxTreeItemId CCatalogPane::DrillTreeItem(uint32_t catalogId, uint32_t itemId) {
  // Item id 0 stands for the catalog itself.
  if (itemId == 0) return FindCatalogItem(catalogId);
  Catalog* catalog = m_doc ? m_doc->FindCatalogById(catalogId) : nullptr;
  if (!catalog || !catalog->GetRootFolder()) {
    Error(L"CCatalogPane.DrillTreeItem : カタログが見つかりませんでした。");
    return wxTreeItemId();
  }
  CatalogItem* item = FindItemById(catalog->GetRootFolder().get(), itemId);
  if (!item) {
    Error(L"CCatalogPane.DrillTreeItem : カタログアイテムが見つかりませんでした。");
    return wxTreeItemId();
  }
  CatalogFolder* parent = item->m_parent;
  if (!parent) {
    Error(L"CCatalogPane.DrillTreeItem : 親フォルダが見つかりませんでした。");
    return wxTreeItemId();
  }
  wxTreeItemIdValue cookie;
  wxTreeItemId top;
  // This loop does not stop at the first match, so the last matching top-level item is used.
  for (wxTreeItemId c = GetFirstChild(GetRootItem(), cookie); c.IsOk(); c = GetNextChild(GetRootItem(), cookie)) {
    if (TreeValueId(ItemValue(c)) == TreeValueId(catalogId)) top = c;
  }
  if (!top.IsOk()) {
    Error(L"CCatalogPane.DrillTreeItem : カタログのツリーアイテムが見つかりませんでした。");
    return wxTreeItemId();
  }
  // A filled parent means the item's tree item already exists and only needs finding.
  if (parent->m_state & ITEM_STATE_CHILDREN_FILLED) {
    Trace(L"CCatalogPane.DrillTreeItem : expanded.");
    return FindTreeItemById(top, itemId);
  }
  Trace(L"CCatalogPane.DrillTreeItem : drill.");
  wxTreeItemId current = top;
  const std::vector<CatalogFolder*> chain = DrillChain(item);
  // The filled folder the chain stops below has its tree item already.
  if (!chain.empty() && chain.front()->m_parent) {
    const wxTreeItemId start = FindTreeItemById(top, chain.front()->m_id);
    if (start.IsOk()) current = start;
  }
  // Each folder is filled in turn, so the next folder's item exists when it is searched for under
  // `current`. The root folder, having no parent, fills the catalog item itself.
  for (CatalogFolder* folder : chain) {
    if (folder->m_parent) {
      const wxTreeItemId found = FindTreeItemById(current, folder->m_id);
      if (found.IsOk()) current = found;
    }
    FillFolderItem(current, folder);
  }
  Trace(L"CCatalogPane.DrillTreeItem : drill finish.");
  return FindTreeItemById(current, itemId);
}

void CCatalogPane::OnExpanding(wxTreeEvent& e) {
  const wxTreeItemId item = e.GetItem();
  uint32_t catalogId = 0, folderId = 0;
  GetItemIds(item, &catalogId, &folderId);
  Catalog* catalog = m_doc ? m_doc->FindCatalogById(catalogId) : nullptr;
  if (!catalog || !catalog->GetRootFolder()) return;
  // Folder id 0 means the catalog item, which stands for the root folder.
  CatalogItem* folder = folderId == 0 ? catalog->GetRootFolder().get()
                                      : FindItemById(catalog->GetRootFolder().get(), folderId);
  // Filled folders already hold their real children, and expanding must not rebuild them.
  if (!folder || !folder->IsFolderKind() || (folder->m_state & ITEM_STATE_CHILDREN_FILLED)) return;
  wxBusyCursor wait;
  FillFolderItem(item, static_cast<CatalogFolder*>(folder));
}

void CCatalogPane::OnSelChanged(wxTreeEvent& e) {
  // Selections made during a rebuild or by SelectQuietly are ignored.
  if (!m_notify || !e.GetItem().IsOk()) return;
  uint32_t catalogId = 0, folderId = 0;
  GetItemIds(e.GetItem(), &catalogId, &folderId);
  if (catalogId == 0) return;
  // Each change restarts the timer and records the newest selection, so only the last of a quick
  // run of changes reaches Announce.
  m_timer.Stop();
  m_debounce.Changed(catalogId, folderId);
  m_timer.StartOnce(static_cast<int>(SelectionDebounce::kDelayMs));
}

void CCatalogPane::OnTimer() {
  // When the timer fires before the delay has passed, it is rearmed for the remainder, with a
  // minimum of 1 ms so StartOnce gets a positive value.
  if (const auto due = m_debounce.TakeDue()) {
    Announce(due->catalogId, due->folderId);
  } else if (m_debounce.Pending()) {
    m_timer.StartOnce(static_cast<int>(std::max<uint64_t>(1, m_debounce.Remaining())));
  }
}

void CCatalogPane::FlushSelection() {
  if (!m_debounce.Pending()) return;
  while (m_debounce.Remaining() > 0) wxMilliSleep(static_cast<unsigned long>(m_debounce.Remaining()));
  m_timer.Stop();
  OnTimer();
}

void CCatalogPane::Announce(uint32_t catalogId, uint32_t folderId) {
  // The system's current catalog is set before the views are told, so a view that reads it sees
  // the new selection.
  GetSys().SetCurrentCatalog(catalogId, folderId);
  if (m_doc) m_doc->UpdateAllViews(this, UPDATE_HINT_SEL_CATALOG);
  GetPanelRegistry().DocumentEvent(DOCUMENT_EVENT_FOLDER_SELECTED, nullptr);
}

void CCatalogPane::SelectQuietly(const wxTreeItemId& item) {
  // Selects without announcing, so a folder chosen in another view does not come back here as a
  // new catalog selection.
  m_notify = false;
  SelectItem(item);
  EnsureVisible(item);
  m_notify = true;
}

void CCatalogPane::OnUpdate(hdx::DocumentView* sender, int hint, const void* payload) {
  switch (hint) {
    case UPDATE_HINT_SEL_FOLDER: {
      auto* list = dynamic_cast<HDXView*>(sender);
      const CatalogFolder* folder = list ? list->Model().CurrentFolder() : nullptr;
      if (!folder || !folder->m_catalog || folder->m_catalog->m_id == 0) return;
      // A root folder (no parent) maps to item id 0, which selects the catalog item.
      const wxTreeItemId item = DrillTreeItem(folder->m_catalog->m_id, folder->m_parent ? folder->m_id : 0);
      if (item.IsOk()) SelectQuietly(item);
      return;
    }
    case UPDATE_HINT_CREATE_CATALOG:
    case UPDATE_HINT_DELETE_CATALOG:
    case UPDATE_HINT_SEL_CATALOGS:
      ShowFiltered({});
      return;
    case UPDATE_HINT_UPDATE_CATALOG: {
      Catalog* catalog = m_doc ? m_doc->FindCatalogById(m_doc->m_lastChangedCatalogId) : nullptr;
      if (!catalog) return;
      const wxTreeItemId item = FindCatalogItem(catalog->m_id);
      if (!item.IsOk()) return;
      // Only this catalog's item is rebuilt: it is removed, its flags are cleared, it is
      // reinserted collapsed with a placeholder, and the top level is re-sorted.
      Freeze();
      Delete(item);
      if (catalog->GetRootFolder()) ClearTreeFilled(catalog->GetRootFolder().get());
      InsertCatalogItem(catalog);
      SortTopLevel();
      Thaw();
      return;
    }
    case UPDATE_HINT_MODIFY_CATALOG: {
      // The property dialog and the catalog sheet may rename a catalog.
      if (!payload) return;
      const auto* hint = static_cast<const CatalogModifyHint*>(payload);
      const wxTreeItemId item = FindCatalogItem(hint->catalogId);
      if (!item.IsOk()) return;
      // The property dialog may have changed the disk type too.
      if (const Catalog* catalog = m_doc ? m_doc->FindCatalogById(hint->catalogId) : nullptr) {
        const int image = ImageOfCatalog(*catalog);
        if (GetItemImage(item) != image) {
          SetItemImage(item, image);
          // Both the normal and the selected image are updated.
          SetItemImage(item, image, wxTreeItemIcon_Selected);
        }
      }
      // An unchanged name skips the re-sort. After RenameCatalog, this pane already shows the new
      // text.
      if (GetItemText(item) == hint->newName) return;
      SetItemText(item, hint->newName);
      SortTopLevel();
      return;
    }
    case UPDATE_HINT_SEL_CATEGORY:
      // Shows only the catalogs of the system's current category.
      ShowFiltered({CatalogFilter::kCategory, GetSys().currentCategoryId, L""});
      return;
    case UPDATE_HINT_SEL_TAG:
      ShowFiltered({CatalogFilter::kTag, 0, GetSys().currentTag});
      return;
    case UPDATE_HINT_FOCUS_CATALOG: {
      if (!payload) return;
      // The payload is a catalog id. This selection is not quiet, so it goes through the debounce
      // to Announce.
      const wxTreeItemId item = FindCatalogItem(*static_cast<const uint32_t*>(payload));
      if (item.IsOk()) SelectItem(item);
      return;
    }
    case UPDATE_HINT_UPDATE_CATALOGS: {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = GetFirstChild(GetRootItem(), cookie); c.IsOk(); c = GetNextChild(GetRootItem(), cookie)) {
        // Names are refreshed from the document, then the top level is re-sorted to match.
        if (Catalog* catalog = m_doc->FindCatalogById(TreeValueId(ItemValue(c)))) SetItemText(c, catalog->m_name);
      }
      SortTopLevel();
      return;
    }
    default: return;
  }
}

fqx::MsgResult CCatalogPane::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) {
  switch (static_cast<FrameMessage>(msg)) {
    case FrameMessage::WM_APP_SELECT_CATALOG: {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = GetFirstChild(GetRootItem(), cookie); c.IsOk(); c = GetNextChild(GetRootItem(), cookie)) {
        // Selects the catalog whose id is in wParam; this selection is announced like a user's.
        if (TreeValueId(ItemValue(c)) == TreeValueId(static_cast<uint32_t>(wParam))) SelectItem(c);
      }
      return 0;
    }
    case FrameMessage::WM_APP_SETTINGS_CHANGED: ApplySettings(); return 0;
    default: return 0;
  }
}

void CCatalogPane::ApplySettings() {
  const Options& o = GetSys().options;
  // The base colour set gives the tree's colours, and the tree-line set the button colours. The
  // font is applied only when the stored one converts.
  SetBackgroundColour(ToWxColour(o.ColorSet[COLOR_SET_BASE].back));
  SetForegroundColour(ToWxColour(o.ColorSet[COLOR_SET_BASE].text));
  SetTreeButtonColours(*this, ToWxColour(o.ColorSet[COLOR_SET_TREE_LINE].text),
                       ToWxColour(o.ColorSet[COLOR_SET_BASE].text));
  const wxFont font = FontFromLogFont(o.FontCatalogPane);
  if (font.IsOk()) SetFont(font);
  Refresh();
}

void CCatalogPane::ShowContextMenu() {
  const std::vector<PopupMenuEntry> menu{
      MenuCommand(ID_CATALOG_DELETE, L"削除"),
      MenuCommand(ID_CATALOG_PROPERTIES, L"プロパティ..."),
      MenuCommand(ID_CATALOG_UPDATE, L"最新に更新...", static_cast<bool>(m_rescan)),
  };
  switch (GetPrompter().PopupMenu(menu)) {
    case ID_CATALOG_DELETE: DeleteCatalog(); break;
    case ID_CATALOG_PROPERTIES: EditCatalogProperties(); break;
    case ID_CATALOG_UPDATE: RescanCatalog(); break;
    default: break;
  }
}

void CCatalogPane::EditCatalogProperties() {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk() || !m_doc) return;
  uint32_t catalogId = 0;
  GetItemIds(item, &catalogId, nullptr);
  const CatalogPtr catalog = m_doc->FindCatalogByIdPtr(catalogId);
  if (!catalog) return;
  if (!::EditCatalogProperties(this, *m_doc, catalog)) return;
}

void CCatalogPane::RescanCatalog() {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk() || !m_doc || !m_rescan) return;
  uint32_t catalogId = 0;
  GetItemIds(item, &catalogId, nullptr);
  // Searches the shared pointers themselves, so the callback receives a CatalogPtr rather than a
  // raw pointer.
  for (const CatalogPtr& catalog : m_doc->m_catalogs) {
    if (catalog && catalog->m_id == catalogId) {
      // The runner may replace the document's catalogs: keep this one alive.
      const CatalogPtr held = catalog;
      m_rescan(held);
      return;
    }
  }
}

void CCatalogPane::DeleteCatalog() {
  const wxTreeItemId item = GetSelection();
  if (!item.IsOk() || !m_doc) return;
  // The catalog the selection lies in, whether a catalog or a folder is selected.
  uint32_t catalogId = 0;
  GetItemIds(item, &catalogId, nullptr);
  Catalog* catalog = m_doc->FindCatalogById(catalogId);
  if (!catalog) return;
  const std::wstring text = fqx::FormatString(L"カタログ\"%s\"を削除してもよろしいですか？", catalog->m_name.c_str());
  if (GetPrompter().Message(text, L"Warning", MessageButtons::YesNo, MessageIcon::Warning) != MessageAnswer::Yes) {
    return;
  }
  // A pending announcement for this catalog is dropped so it cannot fire after the catalog is
  // removed.
  m_timer.Stop();
  m_debounce.Cancel();
  m_doc->RemoveCatalog(catalogId);
}

void CCatalogPane::RenameCatalog(const wxTreeItemId& item, const std::wstring& name) {
  if (!item.IsOk() || name.empty() || !m_doc) return;
  uint32_t catalogId = 0;
  GetItemIds(item, &catalogId, nullptr);
  Catalog* catalog = m_doc->FindCatalogById(catalogId);
  if (!catalog) return;
  // Old values are recorded before the change and new ones after, so views receiving the hint see
  // both.
  CatalogModifyHint hint;
  hint.catalogId = catalog->m_id;
  hint.oldCategoryId = catalog->m_categoryId;
  hint.oldName = catalog->m_name;
  hint.oldComment = catalog->m_comment;
  catalog->m_name = name;
  SetItemText(item, name);
  SelectItem(item);
  m_doc->SetModifiedFlag();
  hint.newCategoryId = catalog->m_categoryId;
  hint.newName = catalog->m_name;
  hint.newComment = catalog->m_comment;
  // Set before the views are told, for views that look up the last changed catalog.
  m_doc->m_lastChangedCatalogId = catalog->m_id;
  // No sender is given; if this pane receives the hint, its name check finds the text already set
  // and skips the re-sort.
  m_doc->UpdateAllViews(nullptr, UPDATE_HINT_MODIFY_CATALOG, &hint);
}
