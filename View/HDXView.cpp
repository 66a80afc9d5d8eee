/*
 * Shows the items of one catalog folder in a virtual list, asking m_model on demand for the row
 * count, cell text, icons and colours, in report columns or thumbnail cells. Document hints, app
 * messages, list events and menus funnel into ShowRows or ClearList, which stop the thumbnail
 * renderer and any pending selection announcement before the rows change. Panels hear of a
 * selection only after a 200 ms quiet timer. The name column is fitted to its widest name in time
 * slices during idle. Thumbnails come from a CreateThumbThread whose cells return through
 * CallAfter and are dropped when their generation is out of date.
 */
#include "View/HDXView.h"

#include <wx/artprov.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/headerctrl.h>
#include <wx/imaglist.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <thread>

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItemEditDlg.h"
#include "Columns/ColumnInserters.h"
#include "Columns/ColumnSetDlg.h"
#include "Columns/ColumnText.h"
#include "Main/HDXSys.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "Thumb/ThumbDB.h"
#include "ui/WxColours.h"
#include "View/AppHelpers.h"
#include "View/CatalogsheetDlg.h"
#include "util/FontConvert.h"
#include "util/IconDB.h"
#include "View/FileListColumns.h"
#include "View/FileListCommands.h"
#include "libfqx/thread/fqx_app_messages.h"

using fqx::FrameMessage;
using fqx::MessageId;

namespace {

// Rapid selection changes, such as holding an arrow key, restart the timer each time, so only the
// row that stays put for 200 ms is announced.
constexpr int kSelectionDelayMs = 200;

Options& Opts() { return GetSys().options; }

}  // namespace

HDXView::HDXView(wxWindow* parent, HDXDoc* doc)
    : CCustomListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxWANTS_CHARS),
      m_doc(doc) {
  m_model.SetDocument(doc);
  if (m_doc) m_doc->AddView(this);
  SetShowSelectionAlways(true);
  m_selTimer.SetOwner(this);
  // Selecting, deselecting and focusing all restart the announcement timer with the focused row,
  // not the row the event names.
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnSelectionTimer(); }, m_selTimer.GetId());
  Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { StartSelectionTimer(GetFocusedItem()); });
  Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { StartSelectionTimer(GetFocusedItem()); });
  Bind(wxEVT_LIST_ITEM_FOCUSED, [this](wxListEvent&) { StartSelectionTimer(GetFocusedItem()); });
  Bind(wxEVT_LIST_ITEM_ACTIVATED, &HDXView::OnActivated, this);
  Bind(wxEVT_LIST_KEY_DOWN, &HDXView::OnKey, this);
  Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByColumn(e.GetColumn()); });
  // The fit goes on in 15 ms slices, and RequestMore keeps idle events coming until it ends.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
    e.Skip();
    if (!m_nameFit.Running()) return;
    ContinueNameFit(std::chrono::milliseconds(15));
    if (m_nameFit.Running()) e.RequestMore();
  });
  Bind(wxEVT_LIST_COL_RIGHT_CLICK, [this](wxListEvent&) { OnHeaderContextMenu(); });
  Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& e) { OnItemContextMenu(e.GetIndex()); });
  GetHeader()->Bind(wxEVT_HEADER_SEPARATOR_DCLICK, &HDXView::OnHeaderSeparatorDClick, this);
  // After reordering, the row count is set again after the event is handled, so every row is
  // fetched in the new column order.
  GetHeader()->Bind(wxEVT_HEADER_END_REORDER, [this](wxHeaderCtrlEvent& e) {
    e.Skip();
    // Every row is asked for again in the new order.
    CallAfter([this] { SetItemCount(m_model.RowCount()); });
  });
  // A double click on empty space, where HitTest finds no row, goes up a folder.
  GetBody()->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
    e.Skip();
    if (HitTest(e.GetPosition()) < 0) GoUp();
  });
  // Shift+Tab sends focus to pane 1 and Tab to pane 4; without a sink, Tab is swallowed.
  GetBody()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_TAB) {
      e.Skip();
      return;
    }
    if (m_focusPane) m_focusPane(e.ShiftDown() ? 1 : 4, 0);
  });
  OnInitialUpdate();
}

HDXView::~HDXView() {
  // The renderer was given this view, so it stops before the view goes away.
  StopThumbnails();
  m_selTimer.Stop();
  if (m_doc) m_doc->RemoveView(this);
}

// --- life cycle and hints

void HDXView::OnInitialUpdate() {
  // Only the first call sets up images, fonts and thumbnail size; later calls just empty the list.
  if (!m_initialized) {
    SetBackgroundColour(wxColour(0x47, 0x47, 0x47));
    m_thumbWidth = Opts().ThumbDispWidth;
    m_thumbHeight = Opts().ThumbDispHeight;
    GetIconDB().AttachSystemImageLists();
    const wxArtID kinds[] = {wxART_NORMAL_FILE, wxART_FOLDER, wxART_EXECUTABLE_FILE};
    for (const wxArtID& id : kinds) {
      const wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_OTHER, wxSize(16, 16));
      m_kindImages.Add(bitmap.IsOk() ? bitmap : wxBitmap(16, 16));
    }
    ApplyIconSet();
    m_font = FontFromLogFont(Opts().FontFileListPane);
    if (m_font.IsOk()) SetFont(m_font);
    m_initialized = true;
  } else {
    SetItemCount(0);
  }
  // An empty search text clears the quick-find state, with GetSys().lastSearch passed alongside.
  m_find.Start(L"", GetSys().lastSearch);
  ShowCatalogCount();
  // Forcing report mode rebuilds the columns even when the view is already in report mode.
  SetViewMode(VIEW_MODE_REPORT, true);
  m_model.ClearHistory();
}

void HDXView::OnUpdate(hdx::DocumentView* sender, int hint, const void*) {
  // The view ignores hints it sent itself.
  if (sender == this) return;
  const uint32_t catalogId = GetSys().currentCatalogId, folderId = GetSys().currentFolderId;
  // The renderer must be gone before the model drops or replaces the items
  // it reads; a selection of no catalog leaves the list as it is.
  if (hint == hdx::UPDATE_HINT_DELETE_CATALOG || hint == hdx::UPDATE_HINT_UPDATE_CATALOG ||
      hint == hdx::UPDATE_HINT_CLEAR || (hint == hdx::UPDATE_HINT_SEL_CATALOG && catalogId != 0)) {
    ClearList();
  }
  // The model interprets the hint and says which parts of the view must follow.
  switch (m_model.OnUpdate(hint, catalogId, folderId)) {
    case hdx::FileListHintAction::kCatalogCount: ShowCatalogCount(); break;
    case hdx::FileListHintAction::kCleared:
      // A catalog went, or all of them.
      ShowCatalogCount();
      ShowItemCount();
      break;
    case hdx::FileListHintAction::kShown: ShowRows(false); break;
    case hdx::FileListHintAction::kNone: break;
  }
}

fqx::MsgResult HDXView::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) {
  switch (static_cast<FrameMessage>(msg)) {
    case FrameMessage::WM_APP_SAVE_STATE: SaveState(); return 0;
    case FrameMessage::WM_APP_APPLY_LAYOUT: ApplyLayout(); return 0;
    case FrameMessage::WM_APP_SETTINGS_CHANGED: ApplySettings(); return 0;
    case FrameMessage::WM_APP_THUMB_SCALE: OnThumbScale(static_cast<unsigned>(wParam)); return 0;
    case FrameMessage::WM_APP_SELECT_ITEM: {
      // wParam carries a pointer to the item. Its parent folder is shown, other views are told,
      // and the item's row is found by name and kind and selected without taking focus.
      const auto* item = reinterpret_cast<const hdx::CatalogItem*>(wParam);
      StopThumbnails();
      if (!m_model.ShowParentOf(item)) return 0;
      ShowRows(false);
      if (m_doc) m_doc->UpdateAllViews(this, hdx::UPDATE_HINT_SEL_FOLDER);
      const long row = m_model.FindRow(item->GetName(), item->m_kind);
      if (row >= 0) SelectOnly(row, false);
      return 0;
    }
    default: return 0;
  }
}

void HDXView::ApplyIconSet() {
  // Simple icons use the view's own three-image list; otherwise the system image list from the
  // icon database is used.
  SetImageList(Opts().EnableSimpleIcon ? &m_kindImages : GetIconDB().GetSmallImageList());
}

void HDXView::ApplySettings() {
  const Options& o = Opts();
  ApplyIconSet();
  m_font = FontFromLogFont(o.FontFileListPane);
  if (m_font.IsOk()) SetFont(m_font);
  SetBackgroundColour(ToWxColour(o.ColorSet[COLOR_SET_BASE].back));
  SetGridLines(o.ShowFileListGrid != 0);
  SetSelectedColors(o.ColorSet[COLOR_SET_LIST_SELECT].text, o.ColorSet[COLOR_SET_LIST_SELECT].back);
  SetMinRowHeight(16);
  SetExtraRowSpacing(2 * o.LINE_HEIGHT);
  RemeasureItems();
  GetBody()->Refresh();
}

void HDXView::SetStatus(int pane, const std::wstring& text) {
  // Status goes to the installed sink if any, else to the frame's status bar: pane 1 is the
  // catalog count, 2 the item count, 3 the selection summary.
  if (m_status) {
    m_status(pane, text);
    return;
  }
  SetFrameStatusText(this, pane, text);
}

void HDXView::ShowCatalogCount() {
  SetStatus(1, m_model.CatalogCountText());
  SetStatus(2, L"");
}

void HDXView::ShowItemCount() { SetStatus(2, m_model.ItemCountText()); }

void HDXView::ShowSelectionSummary() { SetStatus(3, m_model.SelectionSummaryText(SelectedRows())); }

// --- showing folders

void HDXView::SetViewMode(ViewMode mode, bool force) {
  // The same mode is ignored unless forced. Leaving thumbnails stops the renderer, and the count
  // drops to 0 first so no row is fetched while the layout changes.
  if (mode == m_viewMode && !force) return;
  if (m_viewMode == VIEW_MODE_THUMBNAIL) StopThumbnails();
  SetItemCount(0);
  m_viewMode = mode;
  if (mode == VIEW_MODE_REPORT) {
    CCustomListCtrl::SetViewMode(ListViewMode::Report);
    ResetColumns();
  } else {
    m_thumbSlots.clear();
    // Sizes below 1 from the options become 1.
    m_thumbWidth = std::max(1, Opts().ThumbDispWidth);
    m_thumbHeight = std::max(1, Opts().ThumbDispHeight);
    ApplyCellSize();
  }
  RefreshRows();
}

void HDXView::ApplyCellSize() {
  // Each cell is one pixel wider than the thumbnail and 30 taller for the label; 96 by 96
  // thumbnails give 97 by 126 cells.
  CCustomListCtrl::SetViewMode(ListViewMode::Thumbnails, wxSize(m_thumbWidth + 1, m_thumbHeight + 30));
}

void HDXView::SetCatalog(uint32_t catalogId, uint32_t folderId) {
  // For catalog 0 the list is left as it is and only the model is told.
  if (catalogId == 0) {
    m_model.SetCatalog(0, 0);  // logs the call
    return;
  }
  SetItemCount(0);
  StopThumbnails();
  if (!m_model.SetCatalog(catalogId, folderId)) return;
  ShowRows(false);
}

void HDXView::RefreshRows() { ShowRows(true); }

void HDXView::ShowRows(bool reload) {
  // The order matters: stop the renderer and timer, empty the list, sort or reload, then set the
  // new count, fit names and, in thumbnail mode, start a renderer on the new items.
  StopThumbnails();
  // A pending announcement would name whatever item now sits at its row.
  m_selTimer.Stop();
  m_selIndex = -1;
  // Freeze and Thaw bracket the count changes so the list does not repaint in between.
  Freeze();
  SetItemCount(0);
  m_find.Reset();
  m_model.SetSort(KindOfColumn(m_sortColumn), m_sortAscending);
  // Reloading sorts as well; the model's navigation has just done both.
  if (reload && m_model.CurrentFolder()) m_model.Reload();
  else if (reload) m_model.SortItems();
  UpdateSortArrow();
  // No row is selected yet, so the selection summary is cleared.
  SetItemCount(m_model.RowCount());
  FitNameColumn();
  Thaw();
  GetBody()->Refresh();
  ShowItemCount();
  // New rows, none of them selected.
  SetStatus(3, L"");
  if (m_viewMode == VIEW_MODE_THUMBNAIL) StartRenderer();
}

void HDXView::ClearList() {
  // A finished fit stays: a sort clears the list and shows the same names.
  if (m_nameFit.Running()) m_nameFit.Stop();
  StopThumbnails();
  m_selTimer.Stop();
  m_selIndex = -1;
  SetItemCount(0);
  m_find.Reset();
  SetStatus(3, L"");
}

void HDXView::AfterFolderEntered() {
  ShowRows(false);
  if (m_doc) m_doc->UpdateAllViews(this, hdx::UPDATE_HINT_SEL_FOLDER);
}

// Only folder kinds open; other rows do nothing.
void HDXView::OpenItem(long row) {
  if (row < 0) return;
  const hdx::CatalogItem* item = m_model.ItemAt(row);
  if (!item || !item->IsFolderKind()) return;
  StopThumbnails();
  if (m_model.OpenRow(row)) AfterFolderEntered();
}

void HDXView::GoUp() {
  const hdx::CatalogFolder* folder = m_model.CurrentFolder();
  // The top folder has no parent, so going up stops there.
  if (!folder || !folder->m_parent) return;
  StopThumbnails();
  std::wstring select;
  // The model fills select with the folder just left, which is then selected so the user keeps
  // their place.
  if (!m_model.GoUp(&select)) return;
  ShowRows(false);
  if (!select.empty()) SelectChildByName(select);
  if (m_doc) m_doc->UpdateAllViews(this, hdx::UPDATE_HINT_SEL_FOLDER);
}

void HDXView::SelectOnly(long row, bool focus) {
  ClearSelection();
  SelectItem(row, true);
  if (focus) SetFocusedItem(row);
  EnsureVisible(row);
  ShowSelectionSummary();
  // The list announces only the user's changes; this row is announced as
  // one the user picked, focused or not.
  StartSelectionTimer(row);
}

void HDXView::SelectChildByName(const std::wstring& name) {
  const long row = m_model.FindRow(name);
  if (row < 0) return;
  SelectOnly(row, true);
}

void HDXView::SelectAll() {
  CCustomListCtrl::SelectAll();
  ShowSelectionSummary();
}

void HDXView::DeselectAll() {
  ClearSelection();
  ShowSelectionSummary();
}

std::vector<long> HDXView::SelectedRows() const {
  std::vector<long> rows;
  // Rows come in ascending order, from GetNextSelected starting at -1.
  for (long row = GetNextSelected(-1); row >= 0; row = GetNextSelected(row)) rows.push_back(row);
  return rows;
}

void HDXView::OpenSelectedOrGoUp() {
  const long row = GetNextSelected(-1);
  if (row >= 0) OpenItem(row);
  else GoUp();
}

void HDXView::OnActivated(wxListEvent&) { OpenSelectedOrGoUp(); }

void HDXView::OnKey(wxListEvent& e) {
  // The Control state is read from the event's extra long as a modifier mask.
  const bool control = (e.GetExtraLong() & wxMOD_CONTROL) != 0;
  switch (e.GetKeyCode()) {
    case WXK_BACK: GoUp(); break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      // Once, as a double click: the list would activate the focused row too.
      e.Veto();
      OpenSelectedOrGoUp();
      break;
    case 'A':
    case 'a':
      if (!control) break;
      // Not the list's own: that would announce the focused row later.
      e.Veto();
      SelectAll();
      break;
    default: break;
  }
}

// --- selection announcement

void HDXView::StartSelectionTimer(long row) {
  m_selTimer.Stop();
  // An out-of-range row cancels any pending announcement without starting a new one.
  if (row < 0 || row >= m_model.RowCount()) return;
  m_selIndex = row;
  // The timer fires once; a later restart replaces it.
  m_selTimer.StartOnce(kSelectionDelayMs);
}

void HDXView::OnSelectionTimer() {
  m_selTimer.Stop();
  ShowSelectionSummary();
  // The summary is updated first, then panels get the item at the remembered row, and the row is
  // forgotten.
  if (hdx::CatalogItem* item = m_model.ItemAt(m_selIndex)) {
    GetPanelRegistry().DocumentEvent(hdx::DOCUMENT_EVENT_ITEM_SELECTED, item);
  }
  m_selIndex = -1;
}

// --- rows

ColumnKind HDXView::KindOfColumn(int column) const {
  const auto& columns = Opts().FileListColumns.m_columns;
  if (column < 0 || column >= COLUMN_KIND_COUNT) return COL_NAME;
  // Out-of-range columns, and slots whose stored kind is negative, read as COL_NAME: slot 2
  // holding -1 shows names.
  const int kind = columns[static_cast<size_t>(column)];
  return kind >= 0 ? kind : COL_NAME;
}

wxString HDXView::OnGetItemText(long row, long column) const {
  if (row < 0 || row >= m_model.RowCount()) return wxString();
  return m_model.CellText(row, KindOfColumn(static_cast<int>(column)));
}

int HDXView::OnGetItemImage(long row) const {
  const hdx::CatalogItem* item = m_model.ItemAt(row);
  if (!item) return -1;
  // The simple icons are the list's own, by kind.
  if (Opts().EnableSimpleIcon) return item->m_kind <= hdx::ITEM_KIND_ARCHIVE ? static_cast<int>(item->m_kind) : 0;
  CIconDB& icons = GetIconDB();
  if (item->m_kind == hdx::ITEM_KIND_FOLDER) {
    icons.PrepareFolderIcon();
    const int folder = icons.GetSmallFolderIndex();
    // Icons that cannot be found fall back to the generic file image.
    return folder >= 0 ? folder : CIconDB::kGenericFileIndex;
  }
  const int index = icons.GetIconIndex(hdx::IconExtensionOf(item->GetName()));
  return index >= 0 ? index : CIconDB::kGenericFileIndex;
}

void HDXView::GetItemColors(COLORREF* text, COLORREF* back, int row) const {
  const ::ColorSet& colors = Opts().ColorSet;
  const hdx::CatalogItem* item = m_model.ItemAt(row);
  // With no item at the row, text and back keep the values the caller passed in.
  if (!item) return;
  // A quick-find match takes the match colours for both text and back, instead of the row and kind
  // colours.
  if (m_find.Matches(item)) {
    *text = colors[COLOR_SET_LIST_SEARCH_MATCH].text;
    *back = colors[COLOR_SET_LIST_SEARCH_MATCH].back;
    return;
  }
  *back = colors[row % 2 == 0 ? COLOR_SET_LIST_ODD : COLOR_SET_LIST_EVEN].back;
  // The background alternates by row parity, row 0 taking the ODD entry, while the text colour
  // follows the item's kind.
  const int entry = item->m_kind == hdx::ITEM_KIND_FOLDER    ? COLOR_SET_LIST_FOLDER
                    : item->m_kind == hdx::ITEM_KIND_ARCHIVE ? COLOR_SET_LIST_ARC
                                                             : COLOR_SET_LIST_FILE;
  *text = colors[entry].text;
}

void HDXView::DrawThumbnailCell(wxDC& dc, long row, const wxRect& cell, const RowLook& look) {
  const ::ColorSet& colors = Opts().ColorSet;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToWxColour(look.drawnSelected ? look.back : colors[COLOR_SET_BASE].back)));
  dc.DrawRectangle(cell);
  const hdx::CatalogItem* item = m_model.ItemAt(row);
  // A thumbnail is drawn only once its cell has arrived and ITEM_STATE_THUMB_HELD is set, centred
  // across the cell 2 pixels from its top.
  if (item && (item->m_state & hdx::ITEM_STATE_THUMB_HELD)) {
    const wxBitmap bitmap = ThumbSlot(item->m_thumbImageIndex);
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, cell.x + (cell.width - bitmap.GetWidth()) / 2, cell.y + 2, false);
  }
  dc.SetTextForeground(ToWxColour(look.drawnSelected ? look.text : colors[COLOR_SET_BASE].text));
  const std::vector<int> order = GetColumnsOrder();
  const int first = order.empty() ? 0 : order.front();
  // The label is the first displayed column's text, cut with an ellipsis to 8 pixels under the
  // cell width and centred below the thumbnail.
  const wxString label = wxControl::Ellipsize(OnGetItemText(row, first), dc, wxELLIPSIZE_END, cell.width - 8);
  const wxSize extent = dc.GetTextExtent(label);
  dc.DrawText(label, cell.x + (cell.width - extent.x) / 2, cell.y + m_thumbHeight + 4);
}

// --- columns and order

void HDXView::ResetColumns() {
  DeleteAllColumns();
  const hdx::ColumnSetting& setting = Opts().FileListColumns;
  // InsertColumns reports how many columns it made, and only that many order entries are applied.
  const int n = InsertColumns(*this, setting.m_columns.data(), *this, setting.m_widths.data());
  SetColumnsOrder(std::vector<int>(setting.m_order.begin(), setting.m_order.begin() + n));
  // The icon goes in the name column's slot, or in column 0 if no name column is shown.
  SetIconColumn(std::max(0, hdx::SlotOfKind(setting, COL_NAME)));
  m_sortColumn = 0;
  m_sortAscending = true;
  SetSortMark(0, true);
  m_model.SetSort(KindOfColumn(0), true);
}

void HDXView::UpdateSortArrow() {
  // The mark is set only in report mode and for a column that exists.
  if (m_viewMode == VIEW_MODE_REPORT && m_sortColumn < GetColumnCount()) SetSortMark(m_sortColumn, m_sortAscending);
}

void HDXView::SortItems() {
  m_model.SetSort(KindOfColumn(m_sortColumn), m_sortAscending);
  m_model.SortItems();
  // Setting the count again makes the list fetch every row in the new order.
  SetItemCount(m_model.RowCount());
  // The same names in another order: a finished fit stands.
  if (!NameColumnFitted()) FitNameColumn();
}

void HDXView::SortByColumn(int column) {
  // Clicks outside report mode or outside the columns are ignored; otherwise the list is cleared,
  // so the renderer and timer stop before the items are reordered.
  if (m_viewMode != VIEW_MODE_REPORT || column < 0 || column >= GetColumnCount()) return;
  ToggleSortColumn(column, &m_sortColumn, &m_sortAscending);
  ClearList();
  UpdateSortArrow();
  SortItems();
}

void HDXView::FitNameColumn() {
  // Starts a new fit over all current rows.
  m_nameFit.Start(m_model.RowCount());
  // A folder whose names can all be measured in 30 ms is fitted at once;
  // a longer one shows its rows first and is measured while idle.
  ContinueNameFit(std::chrono::milliseconds(30), true);
}

void HDXView::ContinueNameFit(std::chrono::milliseconds budget, bool allOrSlice) {
  // The column whose kind is the name, wherever it stands.
  const int column = hdx::SlotOfKind(Opts().FileListColumns, COL_NAME);
  // Outside report mode, or with no name column shown, the fit stops without changing any width.
  if (m_viewMode != VIEW_MODE_REPORT || column < 0 || column >= GetColumnCount()) {
    m_nameFit.Stop();
    return;
  }
  // Rows that changed without a new fit start it again: a row number the
  // model no longer has must never reach it.
  if (m_nameFit.Rows() != m_model.RowCount()) m_nameFit.Start(m_model.RowCount());
  wxClientDC dc(GetBody());
  dc.SetFont(GetBody()->GetFont());
  const auto measure = [&](long row) { return dc.GetTextExtent(m_model.ItemAt(row)->GetName()).x; };
  // Until every row has been measured, no width is set; the one-shot form measures all rows only
  // if that fits the budget.
  if (!(allOrSlice ? m_nameFit.StepAllIfWithin(measure, budget) : m_nameFit.Step(measure, budget))) return;
  // The final width comes from the stored name width, the widest measured name and the present
  // width.
  const int width =
      hdx::FitNameColumnWidth(Opts().FileListColumns.m_widths[COL_NAME], m_nameFit.Widest(), GetColumnWidth(column));
  SetColumnWidth(column, width);
}

void HDXView::AutoSizeColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return;
  const ColumnKind kind = KindOfColumn(column);
  wxClientDC dc(GetBody());
  dc.SetFont(GetBody()->GetFont());
  // Empty texts count as width 0 and are not measured.
  const int width = hdx::AutoSizeColumnWidth(kind, m_model.RowCount(), [&](long row) {
    const std::wstring text = ColumnText(m_model.ItemAt(row), kind);
    return text.empty() ? 0 : dc.GetTextExtent(text).x;
  });
  SetColumnWidth(column, width);
}

void HDXView::OnHeaderSeparatorDClick(wxHeaderCtrlEvent& e) { AutoSizeColumn(e.GetColumn()); }

void HDXView::StoreColumnWidths() {
  // Widths are stored only when the option to save them is on.
  if (!Opts().SaveColumnWidth) return;
  std::vector<int> widths;
  for (int i = 0; i < GetColumnCount(); ++i) widths.push_back(GetColumnWidth(i));
  hdx::StoreColumnWidths(Opts().FileListColumns, widths);
}

void HDXView::ApplyLayout() {
  const std::vector<int> widths = hdx::LayoutWidths(Opts().FileListColumns);
  for (size_t i = 0; i < widths.size() && static_cast<int>(i) < GetColumnCount(); ++i) {
    // Negative stored widths leave those columns as they are.
    if (widths[i] >= 0) SetColumnWidth(static_cast<int>(i), widths[i]);
  }
}

void HDXView::SaveState() {
  // In thumbnail mode there are no columns to record.
  if (m_viewMode != VIEW_MODE_REPORT) return;
  StoreColumnWidths();
  const std::vector<int> order = GetColumnsOrder();
  auto& stored = Opts().FileListColumns.m_order;
  // Slots beyond the displayed columns are stored as -1.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = i < order.size() ? order[i] : -1;
}

void HDXView::OnHeaderContextMenu() {
  hdx::ColumnSetting& setting = Opts().FileListColumns;
  const std::vector<int> order = GetColumnsOrder();
  // The current order and widths are stored first, so the menu and the set functions start from
  // the layout on screen.
  for (size_t i = 0; i < setting.m_order.size(); ++i) setting.m_order[i] = i < order.size() ? order[i] : -1;
  StoreColumnWidths();
  const auto& sets = Opts().ColumnSets;
  const int id = hdx::GetPrompter().PopupMenu(hdx::BuildColumnMenu(setting, sets));
  const hdx::ColumnMenuChoice choice = hdx::InterpretColumnMenu(id, setting, sets.size());
  switch (choice.kind) {
    case hdx::ColumnMenuChoice::kSet:
      // Choosing a column set rebuilds the columns and reloads the rows.
      hdx::ApplyColumnSet(setting, *sets[static_cast<size_t>(choice.index)]);
      ClearList();
      ResetColumns();
      RefreshRows();
      break;
    case hdx::ColumnMenuChoice::kCustomize: {
      // The sets change; the list's own columns do not.
      CColumnSetDlg dialog(this, Opts().ColumnSets);
      dialog.ShowModal();
      break;
    }
    case hdx::ColumnMenuChoice::kRemove: {
      // The slot is removed from both the setting and the list, and the setting then takes the
      // list's new order.
      const int slot = hdx::SlotOfKind(setting, choice.index);
      const ColumnKind sortKind = KindOfColumn(m_sortColumn);
      hdx::RemoveColumnSlot(setting, slot);
      DeleteColumn(slot);
      const std::vector<int> now = GetColumnsOrder();
      for (size_t i = 0; i < now.size(); ++i) setting.m_order[i] = now[i];
      // A negative result means the sorted column was the one removed, so sorting returns to
      // column 0 ascending; otherwise the sort moves to the shifted column index.
      const int sort = hdx::SortColumnAfterRemoval(m_sortColumn, slot);
      if (sort < 0) {
        // Its column went: back to the first column, ascending.
        m_sortColumn = 0;
        m_sortAscending = true;
        ClearList();
        UpdateSortArrow();
        SortItems();
      } else {
        m_sortColumn = sort;
        (void)sortKind;
        UpdateSortArrow();
      }
      SetIconColumn(std::max(0, hdx::SlotOfKind(setting, COL_NAME)));
      GetBody()->Refresh();
      break;
    }
    case hdx::ColumnMenuChoice::kAdd:
      // A kind that cannot be added leaves everything unchanged; otherwise the columns are rebuilt
      // and the rows reloaded.
      if (hdx::AddColumnKind(setting, choice.index) < 0) break;
      StopThumbnails();
      SetItemCount(0);
      m_find.Reset();
      ResetColumns();
      RefreshRows();
      break;
    case hdx::ColumnMenuChoice::kNone: break;
  }
}

// --- quick find

bool HDXView::QuickFind(const std::wstring& text) {
  m_find.Start(text, GetSys().lastSearch);
  const bool found = FindNext();
  // Refresh and Update repaint the match colours at once, not at the next idle paint.
  GetBody()->Refresh();
  GetBody()->Update();
  return found;
}

bool HDXView::FindNext() {
  long row = -1;
  // kNothing means there is no search to run, so no message is shown.
  switch (m_find.FindNext(m_model.ShownItems(), &row)) {
    case hdx::QuickFind::Result::kFound:
      SelectOnly(row, true);
      GetBody()->SetFocus();
      return true;
    case hdx::QuickFind::Result::kNotFound:
      hdx::GetPrompter().Message(hdx::kQuickFindNotFound, hdx::kQuickFindCaption, hdx::MessageButtons::Ok,
                                 hdx::MessageIcon::Information);
      return false;
    case hdx::QuickFind::Result::kNothing: return false;
  }
  return false;
}

// --- item commands

void HDXView::OnItemContextMenu(long clickedRow) {
  // The clicked row is used if valid, else the first selected row; with neither, no menu opens.
  const long row = clickedRow >= 0 && clickedRow < m_model.RowCount() ? clickedRow : GetNextSelected(-1);
  if (row < 0) return;
  {
    // The item is checked under the model's lock; kinds above ITEM_KIND_ARCHIVE get no menu.
    std::lock_guard<std::mutex> hold(m_model.Lock());
    const hdx::CatalogItem* item = m_model.ItemAt(row);
    if (!item || item->m_kind > hdx::ITEM_KIND_ARCHIVE) return;
  }
  using hdx::PopupMenuEntry;
  const std::vector<PopupMenuEntry> menu{
      hdx::MenuCommand(hdx::kCopyName, L"ファイル名をコピー"),
      hdx::MenuCommand(hdx::kCopyNameNoExtension, L"ファイル名（拡張子なし）をコピー"),
      hdx::MenuCommand(hdx::kCopyPath, L"パスをコピー"),
      hdx::MenuCommand(hdx::kCopyMd5, L"MD5 をコピー"),
      hdx::MenuCommand(hdx::kCopyCrc32, L"CRC32 をコピー"),
      hdx::MenuCommand(hdx::kCopySha1, L"SHA1 をコピー"),
      hdx::MenuCommand(hdx::kCopySha256, L"SHA2-256 をコピー"),
      hdx::MenuCommand(hdx::kCopySha512, L"SHA2-512 をコピー"),
      hdx::MenuCommand(hdx::kShowTotalSize, L"ファイルサイズ（フォルダ以下も含む）"),
      hdx::MenuSeparator(),
      hdx::MenuCommand(hdx::kRemoveThumbnails, L"サムネイルの削除"),
      hdx::MenuSeparator(),
      hdx::MenuCommand(hdx::kEditItem, L"編集..."),
  };
  RunItemCommand(hdx::GetPrompter().PopupMenu(menu), row);
}

std::optional<std::wstring> HDXView::CopyTextOfSelection(int command) const {
  std::vector<hdx::MountedVolume> volumes;
  // Mounted volumes are read only for path copying.
  if (command == hdx::kCopyPath) volumes = hdx::ReadMountedVolumes();
  std::vector<std::wstring> lines;
  for (long row : SelectedRows()) {
    if (const hdx::CatalogItem* item = m_model.ItemAt(row)) lines.push_back(hdx::GetCopyText(item, command, volumes));
  }
  // With no selected items there is nothing to copy; otherwise the lines are joined by
  // AssembleCopyText.
  if (lines.empty()) return std::nullopt;
  return hdx::AssembleCopyText(lines);
}

void HDXView::RunItemCommand(int command, long row) {
  // The copy commands are taken as one range from kCopyName to kCopySha512, so they must stay
  // contiguous.
  if (command >= hdx::kCopyName && command <= hdx::kCopySha512) {
    // Every row gives a line, so an item without the text gives an empty
    // one, and one row alone an empty text.
    if (const std::optional<std::wstring> text = CopyTextOfSelection(command))
      CopyTextToClipboard(text->size(), *text);
    return;
  }
  if (command == hdx::kShowTotalSize) {
    ShowTotalFileSize();
    return;
  }
  if (command == hdx::kEditItem) {
    EditItem(row);
    return;
  }
  if (command == hdx::kRemoveThumbnails) {
    if (hdx::GetPrompter().Message(L"サムネイル情報を削除してもよろしいですか？（フォルダ以下も対象になります）", L"",
                                   hdx::MessageButtons::YesNo, hdx::MessageIcon::Question) != hdx::MessageAnswer::Yes) {
      return;
    }
    // The renderer reads these records: it stops before they change.
    const bool rendering = m_viewMode == VIEW_MODE_THUMBNAIL;
    StopThumbnails();
    for (long row : SelectedRows()) {
      if (hdx::CatalogItem* item = m_model.ItemAt(row)) {
        // Each selected item is walked along with everything below it.
        hdx::CatalogTrvItemRemoveThumb walk;
        walk.Walk(item);
      }
    }
    if (m_doc) {
      // The document is flagged so the thumbnail data is rebuilt, and marked modified.
      m_doc->m_thumbRebuildNeeded = 1;
      m_doc->SetModifiedFlag();
    }
    if (rendering) RestartThumbnails();
    hdx::GetPrompter().Message(L"サムネイル情報を削除しました。", L"", hdx::MessageButtons::Ok,
                               hdx::MessageIcon::Information);
  }
}

bool HDXView::MakeCatalog(const std::wstring& drivePath) {
  // Without an installed maker, nothing happens and false is returned.
  if (!m_makeCatalog) return false;
  // A re-scan of the catalog shown replaces the items the renderer reads.
  const bool rendering = m_viewMode == VIEW_MODE_THUMBNAIL;
  StopThumbnails();
  m_makeCatalog(drivePath);
  // The renderer restarts only if it was running and the view is still in thumbnail mode after the
  // scan.
  if (rendering && m_viewMode == VIEW_MODE_THUMBNAIL) RestartThumbnails();
  return true;
}

void HDXView::EditItem(long row) {
  // A negative row means the first selected row.
  if (row < 0) row = GetNextSelected(-1);
  hdx::CatalogItem* item = row >= 0 ? m_model.ItemAt(row) : nullptr;
  if (!item || item->m_kind > hdx::ITEM_KIND_ARCHIVE) return;
  // The dialog writes the name, digests and comment the renderer reads.
  const bool rendering = m_viewMode == VIEW_MODE_THUMBNAIL;
  StopThumbnails();
  CCatalogItemEditDlg dialog(wxGetTopLevelParent(this));
  dialog.m_item = item;
  const bool changed = dialog.ShowModal() == wxID_OK;
  if (rendering && m_viewMode == VIEW_MODE_THUMBNAIL) RestartThumbnails();
  if (!changed) return;
  // After an OK, the row is redrawn, the panels are sent the item again and the document is marked
  // modified; a cancel changes nothing.
  GetBody()->RefreshRect(GetRowRect(row));
  // The panels showing the item show its new values.
  GetPanelRegistry().DocumentEvent(hdx::DOCUMENT_EVENT_ITEM_SELECTED, item);
  if (m_doc) m_doc->SetModifiedFlag();
}

void HDXView::BindCatalogsheetCommand(int id) {
  // The command runs the catalog sheet for this view's document, and it is enabled only while a
  // document is set.
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (m_doc) RunCatalogsheet(wxGetTopLevelParent(this), *m_doc);
  }, id);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_doc != nullptr); }, id);
}

void HDXView::ShowTotalFileSize() {
  std::vector<hdx::CatalogItem*> items;
  for (long row : SelectedRows()) {
    if (hdx::CatalogItem* item = m_model.ItemAt(row)) items.push_back(item);
  }
  if (items.empty()) return;
  hdx::GetPrompter().Message(hdx::TotalFileSizeText(hdx::SumSelection(items)), L"ファイルサイズ",
                             hdx::MessageButtons::Ok, hdx::MessageIcon::None);
}

// --- thumbnails

bool HDXView::GetThumbFile(uint32_t offset, std::wstring* path) { return GetThumbDB().GetThumbFile(offset, path); }

// Runs on the renderer's thread; the cell is moved into the queued call and handled later on the
// UI thread.
void HDXView::ThumbReady(int generation, long row, int slot, hdx::RgbBuffer cell) {
  // From the renderer's thread: the cell becomes a bitmap on the UI thread.
  CallAfter([this, generation, row, slot, cell = std::move(cell)] { ThumbCellArrived(generation, row, slot, cell); });
}

void HDXView::ThumbCellArrived(int generation, long row, int slot, const hdx::RgbBuffer& cell) {
  // Cells from an earlier generation, or arriving after leaving thumbnail mode, are dropped.
  if (generation != m_thumbGeneration || m_viewMode != VIEW_MODE_THUMBNAIL) return;
  hdx::CatalogItem* item = m_model.ItemAt(row);
  if (!item || slot < 0) return;
  // The slot table grows to take any slot index the renderer reports.
  if (static_cast<size_t>(slot) >= m_thumbSlots.size()) m_thumbSlots.resize(static_cast<size_t>(slot) + 1);
  // The image is created without clearing and filled from cell.pixels, which must hold width *
  // height RGB triples in wxImage's own data layout.
  wxImage image(cell.width, cell.height, false);
  std::copy(cell.pixels.begin(), cell.pixels.end(), image.GetData());
  m_thumbSlots[static_cast<size_t>(slot)] = wxBitmap(image);
  item->m_thumbImageIndex = slot;
  item->m_state |= hdx::ITEM_STATE_THUMB_HELD;
  GetBody()->RefreshRect(GetRowRect(row));
}

wxBitmap HDXView::ThumbSlot(int slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= m_thumbSlots.size()) return wxBitmap();
  return m_thumbSlots[static_cast<size_t>(slot)];
}

hdx::ThumbIcons HDXView::ResolveIcons() const {
  hdx::ThumbIcons icons;
  CIconDB& db = GetIconDB();
  wxImageList* large = db.GetLargeImageList();
  if (!large) return icons;
  // Converts one large-list icon to RGBA for the renderer; out-of-range indexes and unreadable
  // images give an empty IconPixels.
  auto pixels = [large](int index) {
    hdx::IconPixels out;
    if (index < 0 || index >= large->GetImageCount()) return out;
    wxImage image = large->GetBitmap(index).ConvertToImage();
    if (!image.IsOk()) return out;
    out.width = image.GetWidth();
    out.height = image.GetHeight();
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    // Pixel i takes its RGB from bytes 3i to 3i + 2 and its alpha from the alpha plane, or 255
    // when the image has none.
    for (int i = 0; i < out.width * out.height; ++i) {
      out.rgba[static_cast<size_t>(i) * 4] = rgb[i * 3];
      out.rgba[static_cast<size_t>(i) * 4 + 1] = rgb[i * 3 + 1];
      out.rgba[static_cast<size_t>(i) * 4 + 2] = rgb[i * 3 + 2];
      out.rgba[static_cast<size_t>(i) * 4 + 3] = alpha ? alpha[i] : 255;
    }
    return out;
  };
  // The folder icon is converted once, and each extension among the shown non-folder items once.
  if (db.PrepareFolderIcon()) icons.folder = pixels(db.GetLargeFolderIndex());
  for (const hdx::CatalogItem* item : m_model.ShownItems()) {
    if (item->m_kind == hdx::ITEM_KIND_FOLDER) continue;
    const std::wstring ext = hdx::IconExtensionOf(item->GetName());
    if (icons.byExtension.count(ext)) continue;
    icons.byExtension[ext] = pixels(db.GetIconIndex(ext));
  }
  return icons;
}

void HDXView::StartRenderer() {
  // A new generation makes cells still queued from the old renderer stale.
  ++m_thumbGeneration;
  // One empty slot is made for each shown item before the thread starts.
  m_thumbSlots.assign(m_model.ShownItems().size(), wxBitmap());
  m_thumbThread = std::make_unique<hdx::CreateThumbThread>(
      *this, m_model.ShownItems(), m_thumbGeneration, m_thumbWidth, m_thumbHeight,
      hdx::ThumbCellColorsOf(Opts().ColorSet), ResolveIcons());
  m_thumbThread->Start();
}

void HDXView::StopThumbnails() {
  if (!m_thumbThread) return;
  // Stop is called before the thread object is destroyed.
  m_thumbThread->Stop();
  m_thumbThread.reset();
}

void HDXView::WaitForThumbnails() {
  if (m_thumbThread) m_thumbThread->Wait();
  // wxYield lets cells already queued through CallAfter reach the view.
  wxYield();
}

void HDXView::RestartThumbnails() {
  StopThumbnails();
  ApplyCellSize();
  // Clearing both thumbnail flags on every item makes every cell render and display again.
  for (hdx::CatalogItem* item : m_model.AllItems()) {
    item->m_state &= ~(hdx::ITEM_STATE_THUMB_RENDERED | hdx::ITEM_STATE_THUMB_HELD);
  }
  StartRenderer();
  GetBody()->Refresh();
}

void HDXView::OnThumbScale(unsigned percent) {
  if (m_viewMode != VIEW_MODE_THUMBNAIL) return;
  // The scaled size is square and is written back to the options as both the width and the height.
  const int size = hdx::ThumbDisplaySize(percent);
  Opts().ThumbDispWidth = Opts().ThumbDispHeight = size;
  m_thumbWidth = m_thumbHeight = size;
  RestartThumbnails();
}
