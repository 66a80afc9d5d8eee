/*
 * Builds the result dialog on the finished work and keeps three views of it. The tree is rebuilt
 * from the node tree each time tree mode is chosen. The virtual file list shows a node vector that
 * is fetched once and then re-sorted in place. The match list is refilled whenever the chosen node
 * changes. Tree items and list rows point at nodes under the work's root, which the shared work
 * keeps alive. Search and search next walk the visible view in display order under the current
 * filter.
 */
#include "Compare/CompareFilesResultDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/listbase.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "Catalog/HDXDoc.h"
#include "Main/ColumnDefinitionTable.h"
#include "Columns/ColumnText.h"
#include "Compare/CompareIcons.h"
#include "Compare/CompareResultModel.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "View/CustomListCtrl.h"
#include "View/AppHelpers.h"
#include "util/IconDB.h"

using hdx::CompareFileNode;

namespace {

// An index into the lists filled by AddCompareStatusImages. StatusImage below uses 1 for a content
// match, 3 for a name match and 2 for anything else.
constexpr int kFolderImage = 0;

// Any status other than the two match states gets image 2, including a value outside the enum.
int StatusImage(const CompareFileNode& node) {
  switch (node.m_status) {
    case hdx::COMPARE_STATUS_CONTENT:
      return 1;
    case hdx::COMPARE_STATUS_NAME:
      return 3;
    default:
      return 2;
  }
}

// The tree item payload is a raw pointer into the work's node tree. The tree deletes the payload,
// never the node.
class NodeData : public wxTreeItemData {
 public:
  explicit NodeData(CompareFileNode* node) : m_node(node) {}
  CompareFileNode* m_node;
};

// The simple icon set's file, folder and archive.
constexpr int kSimpleFile = 4, kSimpleFolder = 5, kSimpleArchive = 6;

}  // namespace

class CCompareFilesResultDlg::CompareTree : public wxTreeCtrl {
 public:
  CompareTree(wxWindow* parent, int id)
      : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                   wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE) {}

 protected:
  // Used by SortChildren. Items without data compare equal. Calling CompareTreeBefore both ways
  // turns a strict ordering into -1, 0 or 1, so two nodes where neither comes first stay tied.
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override {
    const auto* x = static_cast<NodeData*>(GetItemData(a));
    const auto* y = static_cast<NodeData*>(GetItemData(b));
    if (!x || !y) return 0;
    if (hdx::CompareTreeBefore(*x->m_node, *y->m_node)) return -1;
    return hdx::CompareTreeBefore(*y->m_node, *x->m_node) ? 1 : 0;
  }
};

// A virtual list. Rows are drawn on demand from the dialog's m_files by index, so the row count
// set in RebuildList has to match that vector's size.
class CCompareFilesResultDlg::FileListCtrl : public CCustomListCtrl {
 public:
  FileListCtrl(wxWindow* parent, int id, const std::vector<hdx::CompareFileNodePtr>& files)
      : CCustomListCtrl(parent, id), m_files(files) {}

 protected:
  wxString OnGetItemText(long row, long column) const override {
    // A row outside the vector draws empty instead of indexing past the end.
    if (row < 0 || row >= static_cast<long>(m_files.size())) return wxString();
    return hdx::CompareListText(*m_files[row], static_cast<int>(column));
  }
  int OnGetItemImage(long row) const override {
    if (row < 0 || row >= static_cast<long>(m_files.size())) return -1;
    return StatusImage(*m_files[row]);
  }

 private:
  const std::vector<hdx::CompareFileNodePtr>& m_files;
};

class CCompareFilesResultDlg::MatchListCtrl : public CCustomListCtrl {
 public:
  using CCustomListCtrl::CCustomListCtrl;
};

CCompareFilesResultDlg::CCompareFilesResultDlg(wxWindow* parent, hdx::CompareFileWorkPtr work)
    : DialogBase(parent, L"ファイル比較：結果報告", true), m_work(std::move(work)) {
  wxBoxSizer* content = Content();
  m_summary = new wxStaticText(this, IDC_SUMMARY, L"");
  content->Add(m_summary, 0, wxBOTTOM, 6);

  auto* tools = new wxBoxSizer(wxHORIZONTAL);
  tools->Add(new wxStaticText(this, wxID_ANY, L"表示形式:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_treeRadio = new wxRadioButton(this, IDC_TREE_MODE, L"ツリー", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_listRadio = new wxRadioButton(this, IDC_LIST_MODE, L"リスト");
  tools->Add(m_treeRadio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  tools->Add(m_listRadio, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  m_filter = new wxChoice(this, IDC_FILTER);
  m_filter->Append(L"見つかったファイル");
  m_filter->Append(L"見つからなかったファイル");
  tools->Add(m_filter, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  tools->Add(new wxButton(this, IDC_SEARCH, L"検索"), 0, wxRIGHT, 4);
  tools->Add(new wxButton(this, IDC_SEARCH_NEXT, L"次を検索"), 0, wxRIGHT, 4);
  tools->Add(new wxButton(this, IDC_CLIPBOARD, L"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ"), 0);
  content->Add(tools, 0, wxBOTTOM, 6);

  // The tree and the file list share one place; one of them is shown.
  auto* place = new wxPanel(this, IDC_VIEW_PLACE);
  auto* placeSizer = new wxBoxSizer(wxVERTICAL);
  m_tree = new CompareTree(place, IDC_TREE);
  m_fileList = new FileListCtrl(place, IDC_FILES, m_files);
  placeSizer->Add(m_tree, 1, wxEXPAND);
  placeSizer->Add(m_fileList, 1, wxEXPAND);
  place->SetSizer(placeSizer);
  // The minimum is given in dialog units, so the shared place scales with the dialog font.
  place->SetMinSize(ConvertDialogToPixels(wxSize(300, 110)));
  content->Add(place, 1, wxEXPAND | wxBOTTOM, 6);

  m_matchList = new MatchListCtrl(this, IDC_MATCHES);
  m_matchList->SetMinSize(ConvertDialogToPixels(wxSize(300, 60)));
  content->Add(m_matchList, 0, wxEXPAND | wxBOTTOM, 6);
  content->Add(MakeButtonRow({{wxID_OK, L"OK"}}), 0, wxEXPAND);

  // Images of the tree and the file list: the folder and the three states.
  m_treeImages = std::make_unique<wxImageList>(16, 16, true);
  hdx::AddCompareStatusImages(*m_treeImages);
  // The tree and the file list each get their own list, filled the same way. Their status images
  // therefore have the same indices.
  m_listImages = std::make_unique<wxImageList>(16, 16, true);
  hdx::AddCompareStatusImages(*m_listImages);
  m_tree->SetImageList(m_treeImages.get());
  m_fileList->SetImageList(m_listImages.get());
  m_fileList->SetIconColumn(0);
  // With simple icons, the match list uses its own small set, indexed by the kSimple constants in
  // ShowMatches. Otherwise it uses the icon cache's system list, indexed by extension.
  if (GetSys().options.EnableSimpleIcon) {
    m_matchImages = std::make_unique<wxImageList>(16, 16, true);
    hdx::AddCompareSimpleImages(*m_matchImages);
    m_matchList->SetImageList(m_matchImages.get());
  } else {
    CIconDB& icons = GetIconDB();
    icons.AttachSystemImageLists();
    m_matchList->SetImageList(icons.GetSmallImageList());
  }
  m_matchList->SetIconColumn(0);

  m_fileList->InsertColumn(0, ColumnDefinitionTable[COL_NAME].m_label, ColumnAlign::Left, 200);
  m_fileList->InsertColumn(1, ColumnDefinitionTable[COL_PATH].m_label, ColumnAlign::Left, 300);
  m_fileList->InsertColumn(2, L"Result", ColumnAlign::Left, 200);
  // Shows the initial sort mark (column 0, ascending) before the list is first filled.
  m_fileList->SetSortMark(m_sortColumn, m_ascending);
  m_matchList->InsertColumn(0, ColumnDefinitionTable[COL_NAME].m_label, ColumnAlign::Left, 200);
  m_matchList->InsertColumn(1, ColumnDefinitionTable[COL_CATALOG].m_label, ColumnAlign::Left, 100);
  m_matchList->InsertColumn(2, ColumnDefinitionTable[COL_PATH].m_label, ColumnAlign::Left, 300);
  m_matchList->InsertColumn(3, L"Result", ColumnAlign::Left, 200);

  // Starts in tree mode with the not-found filter. The file list stays hidden and unfilled until
  // list mode is first chosen.
  m_treeRadio->SetValue(true);
  m_filter->SetSelection(hdx::COMPARE_FILTER_NOT_FOUND);
  m_fileList->Hide();
  m_summary->SetLabelText(hdx::CompareSummaryText(*m_work));

  m_layout.AddControl(wxID_OK, fqx::kLayoutMoveRight | fqx::kLayoutMoveDown);
  m_layout.AddControl(IDC_VIEW_PLACE, fqx::kLayoutStretchRight | fqx::kLayoutStretchDown);
  m_layout.AddControl(IDC_MATCHES, fqx::kLayoutStretchRight | fqx::kLayoutMoveDown);
  FinishLayout(wxSize(330, 260));
  FillTree();

  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ShowTree(); }, IDC_TREE_MODE);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ShowList(); }, IDC_LIST_MODE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Search(); }, IDC_SEARCH);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SearchNext(); }, IDC_SEARCH_NEXT);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyToClipboard(); }, IDC_CLIPBOARD);
  // The tree selection drives the match list directly. An invalid item gives null through NodeOf,
  // which empties the list.
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) { ShowMatches(NodeOf(event.GetItem())); });
  // Skip lets the list's own handling go on. These events are ignored while RebuildList runs.
  // Otherwise the focused row picks the node, and no focus or a row out of range gives null.
  auto fileChanged = [this](wxListEvent& event) {
    event.Skip();
    if (!m_rebuilding) ShowMatches(FileAt(m_fileList->GetFocusedItem()));
  };
  m_fileList->Bind(wxEVT_LIST_ITEM_SELECTED, fileChanged);
  m_fileList->Bind(wxEVT_LIST_ITEM_FOCUSED, fileChanged);
  // Deselecting a row empties the match list, except during a rebuild.
  m_fileList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& event) {
    event.Skip();
    if (!m_rebuilding) ShowMatches(nullptr);
  });
  m_fileList->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { SortByColumn(event.GetColumn()); });
}

CCompareFilesResultDlg::~CCompareFilesResultDlg() {
  // The lists point at the image lists and the file vector; they go first.
  m_tree->SetImageList(nullptr);
  m_fileList->SetImageList(nullptr);
  m_matchList->SetImageList(nullptr);
}

wxTreeCtrl* CCompareFilesResultDlg::Tree() const { return m_tree; }
CCustomListCtrl* CCompareFilesResultDlg::FileList() const { return m_fileList; }
CCustomListCtrl* CCompareFilesResultDlg::MatchList() const { return m_matchList; }

CompareFileNode* CCompareFilesResultDlg::FileAt(long row) const {
  return row >= 0 && row < static_cast<long>(m_files.size()) ? m_files[row].get() : nullptr;
}

// The hidden root is added without data, so it yields null here.
CompareFileNode* CCompareFilesResultDlg::NodeOf(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  const auto* data = static_cast<NodeData*>(m_tree->GetItemData(item));
  return data ? data->m_node : nullptr;
}

// Any selection other than the found entry, including no selection, counts as the not-found
// filter.
int CCompareFilesResultDlg::Filter() const {
  return m_filter->GetSelection() == hdx::COMPARE_FILTER_FOUND ? hdx::COMPARE_FILTER_FOUND
                                                               : hdx::COMPARE_FILTER_NOT_FOUND;
}

// Rebuilds every item from the node tree. The busy cursor and Freeze cover the time a large tree
// takes.
void CCompareFilesResultDlg::FillTree() {
  wxBusyCursor wait;
  m_tree->Freeze();
  m_tree->DeleteAllItems();
  const wxTreeItemId root = m_tree->AddRoot(L"");
  // Depth first without recursion; each folder's children are sorted and
  // the folder opened once they are all in.
  struct Pending {
    wxTreeItemId item;
    CompareFileNode* node;
    size_t next = 0;
  };
  // The work's root node gets no visible item of its own. It is paired with the hidden root, so
  // its children become the top level.
  std::vector<Pending> stack{{root, m_work->m_root.get()}};
  while (!stack.empty()) {
    // top is a reference into the vector. It is not used after the push_back below, which may move
    // the elements.
    Pending& top = stack.back();
    // A frame is done once all of its children are appended. Only then is it sorted and expanded,
    // so each folder is sorted once with its full set. The top level under the hidden root is left
    // unsorted.
    if (top.next == top.node->m_children.size()) {
      if (top.item != root) {
        m_tree->SortChildren(top.item);
        m_tree->Expand(top.item);
      }
      stack.pop_back();
      continue;
    }
    CompareFileNode* child = top.node->m_children[top.next++].get();
    // A folder shows the folder image whatever its status; a file shows its status image.
    const int image = child->IsFolder() ? kFolderImage : StatusImage(*child);
    const wxTreeItemId item = m_tree->AppendItem(top.item, child->DisplayName(), image, -1, new NodeData(child));
    // Only folders get a frame of their own. For example, with folder A holding file b: A is
    // appended and pushed, b is appended under A, then A is sorted, expanded and popped.
    if (child->IsFolder()) stack.push_back({item, child});
  }
  m_tree->Thaw();
}

// The tree is refilled on every switch, so it opens fully expanded again and the earlier selection
// is lost. The match list is emptied to match.
void CCompareFilesResultDlg::ShowTree() {
  m_listMode = false;
  m_treeRadio->SetValue(true);
  FillTree();
  m_fileList->Hide();
  m_tree->Show();
  // The panel lays out its sizer again, so the shown control takes the whole place.
  m_tree->GetParent()->Layout();
  ShowMatches(nullptr);
}

// After the rebuild, the match list follows whichever row has the focus, or is emptied when none
// does.
void CCompareFilesResultDlg::ShowList() {
  wxBusyCursor wait;
  m_listMode = true;
  m_listRadio->SetValue(true);
  m_tree->Hide();
  m_fileList->Show();
  m_fileList->GetParent()->Layout();
  RebuildList();
  ShowMatches(FileAt(m_fileList->GetFocusedItem()));
}

// The file vector is taken from the work only on the first call; later calls only re-sort it.
// m_rebuilding silences the selection and focus handlers while the count and contents change.
void CCompareFilesResultDlg::RebuildList() {
  m_rebuilding = true;
  if (!m_filesFilled) {
    m_files = hdx::CompareFileList(*m_work);
    m_filesFilled = true;
  }
  hdx::SortCompareFiles(m_files, m_sortColumn, m_ascending);
  m_fileList->SetItemCount(static_cast<long>(m_files.size()));
  m_fileList->Refresh();
  m_rebuilding = false;
}

void CCompareFilesResultDlg::SortByColumn(int column) {
  // Columns outside the range from COMPARE_COLUMN_NAME to COMPARE_COLUMN_RESULT are ignored.
  if (column < hdx::COMPARE_COLUMN_NAME || column > hdx::COMPARE_COLUMN_RESULT) return;
  m_fileList->ClearSortMark();
  // Clicking the sorted column again flips its direction, and a new column starts ascending. For
  // example, with name ascending, clicking name gives descending, then clicking result gives
  // result ascending.
  if (column == m_sortColumn) {
    m_ascending = !m_ascending;
  } else {
    m_sortColumn = column;
    m_ascending = true;
  }
  m_fileList->SetSortMark(m_sortColumn, m_ascending);
  RebuildList();
}

// The rows are rebuilt from scratch each time; a null node leaves the list empty.
void CCompareFilesResultDlg::ShowMatches(CompareFileNode* node) {
  m_matchList->Freeze();
  m_matchList->DeleteAllItems();
  if (node) {
    const bool simple = GetSys().options.EnableSimpleIcon != 0;
    long row = 0;
    // match.item is used without a check, so CompareMatchRows has to give only rows that carry an
    // item.
    for (const hdx::CompareMatchRow& match : hdx::CompareMatchRows(m_work->m_document, *node)) {
      const hdx::CatalogItem* item = match.item;
      int image;
      // Simple icons go by the item's kind: archives and folders get their own images, and every
      // other kind gets the file image.
      if (simple) {
        image = item->m_kind == hdx::ITEM_KIND_ARCHIVE ? kSimpleArchive
                : item->m_kind == hdx::ITEM_KIND_FOLDER ? kSimpleFolder
                                                         : kSimpleFile;
      } else {
        // The system icon is chosen by the text from the last dot on. For example, "a.tar.gz"
        // gives ".gz", and a name without a dot gives an empty extension.
        const std::wstring& name = item->m_name;
        const size_t dot = name.rfind(L'.');
        image = GetIconDB().GetIconIndex(dot == std::wstring::npos ? std::wstring() : name.substr(dot));
      }
      m_matchList->InsertItem(row, ColumnText(item, COL_NAME), image);
      m_matchList->SetItemText(row, 1, ColumnText(item, COL_CATALOG));
      m_matchList->SetItemText(row, 2, ColumnText(item, COL_PATH));
      m_matchList->SetItemText(row, 3, match.resultText);
      // Each row's data holds the catalog item's pointer.
      m_matchList->SetItemData(row, reinterpret_cast<wxUIntPtr>(item));
      ++row;
    }
  }
  m_matchList->Thaw();
}

// The depth-first successor is the first child if there is one. Otherwise it is the next sibling
// of the item or of its nearest ancestor that has one, stopping at the hidden root. For example,
// from the last file in folder A it is A's next sibling.
wxTreeItemId CCompareFilesResultDlg::NextInTree(const wxTreeItemId& item) const {
  wxTreeItemIdValue cookie;
  const wxTreeItemId child = m_tree->GetFirstChild(item, cookie);
  if (child.IsOk()) return child;
  const wxTreeItemId root = m_tree->GetRootItem();
  for (wxTreeItemId at = item; at.IsOk() && at != root; at = m_tree->GetItemParent(at)) {
    const wxTreeItemId sibling = m_tree->GetNextSibling(at);
    if (sibling.IsOk()) return sibling;
  }
  return wxTreeItemId();
}

wxTreeItemId CCompareFilesResultDlg::FindInTree(wxTreeItemId item) const {
  const int filter = Filter();
  // Walks every item, folders included. A folder is returned whenever CompareFilterTakes accepts
  // its node.
  for (; item.IsOk(); item = NextInTree(item)) {
    const CompareFileNode* node = NodeOf(item);
    if (node && hdx::CompareFilterTakes(*node, filter)) return item;
  }
  return wxTreeItemId();
}

bool CCompareFilesResultDlg::FindInList(long row) {
  const int filter = Filter();
  // Scans in the current sort order. On a hit, that row becomes the only selection, gets the
  // focus, is scrolled into view and fills the match list. A start out of range finds nothing.
  for (; row >= 0 && row < static_cast<long>(m_files.size()); ++row) {
    if (!hdx::CompareFilterTakes(*m_files[row], filter)) continue;
    m_fileList->ClearSelection();
    m_fileList->SelectItem(row);
    m_fileList->SetFocusedItem(row);
    m_fileList->EnsureVisible(row);
    ShowMatches(m_files[row].get());
    return true;
  }
  return false;
}

void CCompareFilesResultDlg::NotFound() {
  hdx::GetPrompter().Message(L"見つかりませんでした", L"Harrowdex", hdx::MessageButtons::Ok,
                             hdx::MessageIcon::Information);
}

// Search always starts from the top of the current view, tree or list.
void CCompareFilesResultDlg::Search() {
  wxBusyCursor wait;
  if (m_listMode) {
    if (!FindInList(0)) NotFound();
    return;
  }
  wxTreeItemIdValue cookie;
  // The hidden root's first child is the first visible item. An empty tree gives an invalid id and
  // the not-found message.
  const wxTreeItemId found = FindInTree(m_tree->GetFirstChild(m_tree->GetRootItem(), cookie));
  if (!found.IsOk()) return NotFound();
  SelectInTree(found);
}

void CCompareFilesResultDlg::SearchNext() {
  wxBusyCursor wait;
  if (m_listMode) {
    // Continues after the first selected row, or from row 0 when no row is selected.
    const long selected = m_fileList->GetNextSelected(-1);
    if (!FindInList(selected < 0 ? 0 : selected + 1)) NotFound();
    return;
  }
  const wxTreeItemId selected = m_tree->GetSelection();
  wxTreeItemIdValue cookie;
  // With a selection, the search starts after it, so the selected item itself is skipped. Without
  // one, it starts at the top.
  const wxTreeItemId start = selected.IsOk() ? NextInTree(selected)
                                             : m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
  const wxTreeItemId found = FindInTree(start);
  if (!found.IsOk()) return NotFound();
  SelectInTree(found);
}

void CCompareFilesResultDlg::SelectInTree(const wxTreeItemId& item) {
  m_tree->SelectItem(item);
  m_tree->EnsureVisible(item);
  ShowMatches(NodeOf(item));
}

void CCompareFilesResultDlg::CopyToClipboard() {
  // The text covers the files the current filter takes; nothing is copied when it is empty.
  const std::wstring text = hdx::CompareClipboardText(*m_work, Filter());
  if (!text.empty()) CopyTextToClipboard(text.size(), text);
}
