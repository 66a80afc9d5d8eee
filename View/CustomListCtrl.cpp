/*
 * A list window made of a wxHeaderCtrl and a body child, drawing rows itself in report or
 * thumbnail mode. Columns are wxHeaderColumnSimple objects owned in m_columns, which the header
 * reads through Header::GetColumn, while their display order lives in the header. Rows are either
 * stored in m_rows (texts, image, data, check) or only counted after SetItemCount, where this
 * class gives them empty text and no image. m_nav keeps count, selection, focus and drop target
 * and turns clicks and keys into a ListUserResult, which Apply turns into scrolling, redraws and
 * wxListEvent notifications. Geometry takes a snapshot of the sizes for hit tests, scrolling and
 * painting.
 */
#include "View/CustomListCtrl.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/headerctrl.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <numeric>

#include "View/CustomListCtrlBody.h"
#include "View/WxPixelRect.h"
#include "ui/WxColours.h"

namespace {

// Left and any value outside the enum both map to wxALIGN_LEFT.
wxAlignment ToWxAlignment(ColumnAlign align) {
  switch (align) {
    case ColumnAlign::Right: return wxALIGN_RIGHT;
    case ColumnAlign::Centre: return wxALIGN_CENTRE;
    case ColumnAlign::Left: break;
  }
  return wxALIGN_LEFT;
}

ColumnAlign FromWxAlignment(wxAlignment align) {
  // Any wx alignment other than right and centre reads back as Left.
  if (align == wxALIGN_RIGHT) return ColumnAlign::Right;
  if (align == wxALIGN_CENTRE) return ColumnAlign::Centre;
  return ColumnAlign::Left;
}

// The row's text on one line: line ends would start lines of their own.
wxString SingleLine(wxString text) {
  // Each break character becomes one space, so "\r\n" turns into two spaces.
  text.Replace("\r", " ");
  text.Replace("\n", " ");
  return text;
}

// The text as a cell of `room` pixels shows it: on one line, cut with an
// ellipsis at the end when it is wider.
wxString FitCellText(wxDC& dc, const wxString& raw, int room, wxCoord* width, wxCoord* height) {
  wxString text = SingleLine(raw);
  dc.GetTextExtent(text, width, height);
  // The text is cut only when it is too wide; it is measured again afterwards, so callers align it
  // by the width that is actually drawn.
  if (*width > room) {
    // max keeps a negative room from reaching Ellipsize.
    text = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, std::max(room, 0), wxELLIPSIZE_FLAGS_NONE);
    dc.GetTextExtent(text, width, height);
  }
  return text;
}

void DrawCellText(wxDC& dc, const wxString& raw, int left, int right, int top, int height, ColumnAlign align) {
  const int room = right - left;
  // A cell with no room, zero or negative, draws no text at all.
  if (room <= 0) return;
  wxCoord width = 0, textHeight = 0;
  const wxString text = FitCellText(dc, raw, room, &width, &textHeight);
  int x = left;
  if (align == ColumnAlign::Right) x = right - width;
  // Centring splits the spare room: 100 pixels of room for text 40 wide gives x = left + 30; Right
  // puts the text's end at `right`.
  if (align == ColumnAlign::Centre) x = left + (room - width) / 2;
  // Vertical centring: a cell 20 high with text 14 high draws at top + 3.
  dc.DrawText(text, x, top + (height - textHeight) / 2);
}

}  // namespace

// The header: shows the list's columns and reports clicks, resizing and
// reordering to it. The order of the columns lives here.
class CCustomListCtrl::Header : public wxHeaderCtrl {
 public:
  explicit Header(CCustomListCtrl* owner) : wxHeaderCtrl(owner, wxID_ANY), m_owner(owner) {}

 protected:
  // The header reads columns by index, so m_columns must hold at least as many entries as were
  // given to SetColumnCount; InsertColumn and DeleteColumn change m_columns first and the count
  // after.
  const wxHeaderColumn& GetColumn(unsigned int idx) const override { return *m_owner->m_columns[idx]; }

 private:
  CCustomListCtrl* m_owner;
};

CCustomListCtrl::CCustomListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style) {
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
  const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
  // Odd and even rows start with the same system colours, so there are no stripes until
  // SetOddColors or SetEvenColors.
  m_colors.odd = m_colors.even = ColorPair{FromWxColour(text), FromWxColour(back)};
  m_colors.selected = ColorPair{FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)),
                                FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT))};
  m_header = new Header(this);
  m_body = new Body(this);
  m_body->SetFont(GetFont());
  m_header->Bind(wxEVT_HEADER_CLICK, [this](wxHeaderCtrlEvent& e) {
    // Header clicks are re-sent as list events on the list itself, with row -1.
    SendListEvent(wxEVT_LIST_COL_CLICK, -1, e.GetColumn());
  });
  m_header->Bind(wxEVT_HEADER_RIGHT_CLICK, [this](wxHeaderCtrlEvent& e) {
    // The mouse position is turned into the list's client coordinates for the event.
    SendListEvent(wxEVT_LIST_COL_RIGHT_CLICK, -1, e.GetColumn(), ScreenToClient(wxGetMousePosition()));
  });
  // The header reports clicks on its columns only; the blank part right of
  // the last one is the header too.
  m_header->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
    e.Skip();
    // A column under the pointer has already been reported through wxEVT_HEADER_RIGHT_CLICK; only
    // the blank part sends column -1. The header sits at (0, 0) in the list, so header coordinates
    // serve as the list's.
    if (HeaderColumnAt(e.GetX()) < 0) SendListEvent(wxEVT_LIST_COL_RIGHT_CLICK, -1, -1, e.GetPosition());
  });
  // Widths follow the drag live, while wxEVT_LIST_COL_END_DRAG is sent only once the drag ends;
  // indexes out of range are ignored.
  auto resize = [this](wxHeaderCtrlEvent& e) {
    const int column = e.GetColumn();
    if (column < 0 || column >= GetColumnCount()) return;
    m_columns[column]->SetWidth(e.GetWidth());
    HeaderColumnChanged(column);
    if (e.GetEventType() == wxEVT_HEADER_END_RESIZE) SendListEvent(wxEVT_LIST_COL_END_DRAG, -1, column);
  };
  m_header->Bind(wxEVT_HEADER_RESIZING, resize);
  m_header->Bind(wxEVT_HEADER_END_RESIZE, resize);
  m_header->Bind(wxEVT_HEADER_END_REORDER, [this](wxHeaderCtrlEvent& e) {
    e.Skip();  // the header moves the column after this handler
    // CallAfter puts the repaint after the header has applied the new order.
    CallAfter([this] { RefreshRows(); });
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent&) { LayoutChildren(); });
  // The row height is measured before the first layout, so the scrollbars start from a real
  // height.
  RemeasureItems();
  LayoutChildren();
}

wxWindow* CCustomListCtrl::GetBody() const { return m_body; }

wxHeaderCtrl* CCustomListCtrl::GetHeader() const { return m_header; }

CCustomListCtrl::~CCustomListCtrl() {
  // The header reads the columns while it lives.
  DestroyChildren();
}

// --- columns

int CCustomListCtrl::GetColumnCount() const { return static_cast<int>(m_columns.size()); }

int CCustomListCtrl::InsertColumn(int column, const wxString& header, ColumnAlign align, int width) {
  const int count = GetColumnCount();
  // An index past the end appends: column 7 with 3 columns becomes 3.
  column = std::clamp(column, 0, count);
  std::vector<int> order = GetColumnsOrder();
  // Existing order entries at or above the new index move up by one, then the new index is placed
  // at that same display position: order [1,0] with a column inserted at 1 becomes [2,0], then
  // [2,1,0].
  for (int& index : order) {
    if (index >= column) ++index;
  }
  order.insert(order.begin() + std::min<size_t>(static_cast<size_t>(column), order.size()), column);
  m_columns.insert(m_columns.begin() + column,
                   std::make_unique<wxHeaderColumnSimple>(header, std::max(width, 0), ToWxAlignment(align),
                                                          wxCOL_RESIZABLE | wxCOL_SORTABLE | wxCOL_REORDERABLE));
  // The header's count is updated before SetColumnsOrder, which accepts only an order whose size
  // matches the column count.
  m_header->SetColumnCount(static_cast<unsigned>(m_columns.size()));
  SetColumnsOrder(order);
  for (StoredRow& row : m_rows) {
    // Rows that do not reach this column are left as they are, since missing texts read back as
    // empty.
    if (row.texts.size() > static_cast<size_t>(column)) row.texts.insert(row.texts.begin() + column, wxString());
  }
  // With no columns before, the icon column is left as it was; otherwise an icon column at or
  // after the insertion point moves with its column.
  if (m_iconColumn >= column && count > 0) ++m_iconColumn;
  UpdateScrollbars();
  RefreshRows();
  return column;
}

void CCustomListCtrl::AppendColumn(const std::wstring& header, ColumnAlign align, int width) {
  InsertColumn(GetColumnCount(), header, align, width);
}

void CCustomListCtrl::DeleteColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return;
  std::vector<int> order = GetColumnsOrder();
  // The deleted index is removed from the order and higher ones move down: [2,0,1] without column
  // 0 becomes [2,1], then [1,0].
  order.erase(std::remove(order.begin(), order.end(), column), order.end());
  for (int& index : order) {
    if (index > column) --index;
  }
  m_columns.erase(m_columns.begin() + column);
  m_header->SetColumnCount(static_cast<unsigned>(m_columns.size()));
  SetColumnsOrder(order);
  for (StoredRow& row : m_rows) {
    if (row.texts.size() > static_cast<size_t>(column)) row.texts.erase(row.texts.begin() + column);
  }
  // Deleting the icon column turns icons off (-1); an icon column further right follows its column
  // down.
  if (m_iconColumn == column) m_iconColumn = -1;
  else if (m_iconColumn > column) --m_iconColumn;
  UpdateScrollbars();
  RefreshRows();
}

void CCustomListCtrl::DeleteAllColumns() {
  m_header->SetColumnCount(0);
  m_columns.clear();
  for (StoredRow& row : m_rows) row.texts.clear();
  // With no columns there is nothing to scroll sideways, so the offset is reset; the icon column
  // is left as it was.
  m_scrollX = 0;
  UpdateScrollbars();
  RefreshRows();
}

wxString CCustomListCtrl::GetColumnText(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_columns[column]->GetTitle() : wxString();
}

ColumnAlign CCustomListCtrl::GetColumnAlign(int column) const {
  return column >= 0 && column < GetColumnCount() ? FromWxAlignment(m_columns[column]->GetAlignment())
                                                  : ColumnAlign::Left;
}

int CCustomListCtrl::GetColumnWidth(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_columns[column]->GetWidth() : 0;
}

void CCustomListCtrl::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return;
  m_columns[column]->SetWidth(std::max(width, 0));
  HeaderColumnChanged(column);
}

void CCustomListCtrl::HeaderColumnChanged(int column) {
  m_header->UpdateColumn(static_cast<unsigned>(column));
  UpdateScrollbars();
  RefreshRows();
}

int CCustomListCtrl::HeaderColumnAt(int headerX) const {
  // Edges start at -m_scrollX, so headerX is a visible position: widths 100 and 50 scrolled by 30
  // put x 0..69 in the first shown column and 70..119 in the second; anything further right gives
  // -1.
  int right = -m_scrollX;
  for (int column : GetColumnsOrder()) {
    right += m_columns[static_cast<size_t>(column)]->GetWidth();
    if (headerX < right) return column;
  }
  return -1;
}

std::vector<int> CCustomListCtrl::GetColumnsOrder() const {
  const wxArrayInt order = m_header->GetColumnsOrder();
  return std::vector<int>(order.begin(), order.end());
}

void CCustomListCtrl::SetColumnsOrder(const std::vector<int>& order) {
  const int count = GetColumnCount();
  // Only a permutation of 0..count-1 is applied; a wrong size, an out-of-range index or a repeated
  // one is ignored without notice.
  if (static_cast<int>(order.size()) != count) return;
  std::vector<bool> seen(static_cast<size_t>(count), false);
  for (int index : order) {
    if (index < 0 || index >= count || seen[static_cast<size_t>(index)]) return;
    seen[static_cast<size_t>(index)] = true;
  }
  wxArrayInt array;
  for (int index : order) array.push_back(index);
  m_header->SetColumnsOrder(array);
  RefreshRows();
}

void CCustomListCtrl::SetSortMark(int column, bool ascending) {
  // Only one column carries the mark; an out-of-range column just clears it.
  ClearSortMark();
  if (column < 0 || column >= GetColumnCount()) return;
  m_columns[column]->SetSortOrder(ascending);
  m_header->UpdateColumn(static_cast<unsigned>(column));
}

// The same column flips the direction, and a new column starts ascending; the mark itself is not
// set here, only cleared when the column changes.
void CCustomListCtrl::ToggleSortColumn(int column, int* sortColumn, bool* ascending) {
  if (column == *sortColumn) {
    *ascending = !*ascending;
  } else {
    ClearSortMark();
    *sortColumn = column;
    *ascending = true;
  }
}

void CCustomListCtrl::ClearSortMark() {
  for (int column = 0; column < GetColumnCount(); ++column) {
    if (!m_columns[column]->IsSortKey()) continue;
    m_columns[column]->UnsetAsSortKey();
    m_header->UpdateColumn(static_cast<unsigned>(column));
  }
}

int CCustomListCtrl::GetSortMarkColumn() const {
  for (int column = 0; column < GetColumnCount(); ++column) {
    if (m_columns[column]->IsSortKey()) return column;
  }
  return -1;
}

bool CCustomListCtrl::IsSortMarkAscending() const {
  const int column = GetSortMarkColumn();
  // With no marked column the result is false.
  return column >= 0 && m_columns[column]->IsSortOrderAscending();
}

int CCustomListCtrl::TextWidth(const std::wstring& text) const {
  wxClientDC dc(m_body);
  dc.SetFont(m_body->GetFont());
  return dc.GetTextExtent(text).x;
}

int CCustomListCtrl::TotalColumnWidth() const {
  int width = 0;
  // Every column counts, in any display order; this is the content width used for horizontal
  // scrolling.
  for (const auto& column : m_columns) width += column->GetWidth();
  return width;
}

// --- rows

void CCustomListCtrl::SetItemCount(long count) {
  // Setting a count switches to count-only rows and drops every stored row.
  m_stored = false;
  m_rows.clear();
  m_nav.SetCount(count);
  UpdateScrollbars();
  RefreshRows();
}

long CCustomListCtrl::InsertItem(long row, const wxString& text, int image) {
  // Rows cannot be stored while counted rows exist (-1); once the count is zero the list switches
  // to stored rows.
  if (!m_stored && m_nav.Count() > 0) return -1;
  m_stored = true;
  // A row past the end is appended.
  row = std::clamp(row, 0L, m_nav.Count());
  StoredRow stored;
  stored.texts.push_back(text);
  stored.image = image;
  m_rows.insert(m_rows.begin() + row, std::move(stored));
  m_nav.InsertRow(row);
  UpdateScrollbars();
  RefreshRows();
  return row;
}

bool CCustomListCtrl::SetItemText(long row, int column, const wxString& text) {
  if (!m_stored || row < 0 || row >= m_nav.Count() || column < 0) return false;
  std::vector<wxString>& texts = m_rows[static_cast<size_t>(row)].texts;
  // Missing columns are filled with empty strings up to the one being set.
  if (texts.size() <= static_cast<size_t>(column)) texts.resize(static_cast<size_t>(column) + 1);
  texts[static_cast<size_t>(column)] = text;
  RefreshRows();
  return true;
}

bool CCustomListCtrl::SetItemImage(long row, int image) {
  if (!m_stored || row < 0 || row >= m_nav.Count()) return false;
  m_rows[static_cast<size_t>(row)].image = image;
  RefreshRows();
  return true;
}

bool CCustomListCtrl::SetItemData(long row, wxUIntPtr data) {
  if (!m_stored || row < 0 || row >= m_nav.Count()) return false;
  m_rows[static_cast<size_t>(row)].data = data;
  return true;
}

wxUIntPtr CCustomListCtrl::GetItemData(long row) const {
  // An unknown row gives 0, the same as a row whose data was never set.
  if (!m_stored || row < 0 || row >= m_nav.Count()) return 0;
  return m_rows[static_cast<size_t>(row)].data;
}

bool CCustomListCtrl::DeleteItem(long row) {
  if (!m_stored || row < 0 || row >= m_nav.Count()) return false;
  m_rows.erase(m_rows.begin() + row);
  m_nav.EraseRow(row);
  UpdateScrollbars();
  RefreshRows();
  return true;
}

void CCustomListCtrl::DeleteAllItems() {
  // The list stays in stored mode if it already was, or if it was empty; the SetItemCount call
  // alone would leave it in count-only mode.
  const bool stored = m_stored || m_nav.Count() == 0;
  SetItemCount(0);
  m_stored = stored;
  // The top line is reset after SetItemCount, so a new fill starts at the top.
  m_topLine = 0;
}

void CCustomListCtrl::SortItems(int (*compare)(wxUIntPtr, wxUIntPtr, wxIntPtr), wxIntPtr sortData) {
  if (!m_stored || !compare) return;
  std::vector<long> permutation(static_cast<size_t>(m_nav.Count()));
  std::iota(permutation.begin(), permutation.end(), 0L);
  // permutation[i] is the old index of the row that ends up at i; stable_sort keeps rows that
  // compare equal in their old order, and m_nav is given the same permutation.
  std::stable_sort(permutation.begin(), permutation.end(), [&](long a, long b) {
    return compare(m_rows[static_cast<size_t>(a)].data, m_rows[static_cast<size_t>(b)].data, sortData) < 0;
  });
  std::vector<StoredRow> rows;
  rows.reserve(m_rows.size());
  for (long from : permutation) rows.push_back(std::move(m_rows[static_cast<size_t>(from)]));
  m_rows = std::move(rows);
  m_nav.Reorder(permutation);
  RefreshRows();
}

wxString CCustomListCtrl::OnGetItemText(long row, long column) const {
  // In count-only mode this class has no text for any row.
  if (!m_stored || row < 0 || row >= m_nav.Count() || column < 0) return wxString();
  const std::vector<wxString>& texts = m_rows[static_cast<size_t>(row)].texts;
  return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)] : wxString();
}

int CCustomListCtrl::OnGetItemImage(long row) const {
  if (!m_stored || row < 0 || row >= m_nav.Count()) return -1;
  return m_rows[static_cast<size_t>(row)].image;
}

// --- selection and focus

void CCustomListCtrl::SelectItem(long row, bool select) {
  m_nav.Select(row, select);
  RefreshRows();
}

void CCustomListCtrl::SelectAll() {
  m_nav.SelectAll();
  RefreshRows();
}

void CCustomListCtrl::ClearSelection() {
  m_nav.ClearSelection();
  RefreshRows();
}

long CCustomListCtrl::GetSelectedItemCount() const { return m_nav.Selection().SelectedCount(); }

long CCustomListCtrl::GetNextSelected(long after) const { return m_nav.Selection().NextSelected(after); }

void CCustomListCtrl::SetFocusedItem(long row) {
  m_nav.SetFocused(row);
  RefreshRows();
}

void CCustomListCtrl::SetDropTargetItem(long row) {
  m_nav.SetDropTarget(row);
  RefreshRows();
}

void CCustomListCtrl::SetShowSelectionAlways(bool always) {
  m_showSelectionAlways = always;
  RefreshRows();
}

// --- looks

void CCustomListCtrl::SetOddColors(COLORREF text, COLORREF back) {
  m_colors.odd = ColorPair{text, back};
  RefreshRows();
}

void CCustomListCtrl::SetEvenColors(COLORREF text, COLORREF back) {
  m_colors.even = ColorPair{text, back};
  RefreshRows();
}

void CCustomListCtrl::SetSelectedColors(COLORREF text, COLORREF back) {
  m_colors.selected = ColorPair{text, back};
  RefreshRows();
}

void CCustomListCtrl::SetGridLines(bool on) {
  m_gridLines = on;
  RefreshRows();
}

wxColour CCustomListCtrl::GridLineColour() { return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE); }

void CCustomListCtrl::SetIconColumn(int column) {
  m_iconColumn = column;
  RefreshRows();
}

void CCustomListCtrl::SetImageList(wxImageList* small) {
  m_smallImages = small;
  RefreshRows();
}

void CCustomListCtrl::SetLargeImageList(wxImageList* large) {
  m_largeImages = large;
  RefreshRows();
}

bool CCustomListCtrl::SetFont(const wxFont& font) {
  if (!wxWindow::SetFont(font)) return false;
  if (m_body) {
    m_body->SetFont(font);
    RemeasureItems();
  }
  return true;
}

bool CCustomListCtrl::SetBackgroundColour(const wxColour& colour) {
  if (!wxWindow::SetBackgroundColour(colour)) return false;
  if (m_body) {
    m_body->SetBackgroundColour(colour);
    RefreshRows();
  }
  return true;
}

void CCustomListCtrl::RemeasureItems() {
  // The row height is kept at one pixel or more, even when the measurement gives less.
  m_rowHeight = std::max(1, MeasureItem());
  UpdateScrollbars();
  RefreshRows();
}

int CCustomListCtrl::MeasureItem() {
  wxClientDC dc(m_body);
  dc.SetFont(m_body->GetFont());
  // The height comes from the font's character height together with the minimum row height and the
  // extra spacing.
  return ListRowHeight(dc.GetCharHeight(), m_minRowHeight, m_extraSpacing);
}

// True while any window of this program has the focus, not only this list.
bool CCustomListCtrl::ProgramHasFocus() const { return wxWindow::FindFocus() != nullptr; }

// Empty here; GetRowLook calls it only for rows not drawn selected, with the row's stripe colours
// already in the pair.
void CCustomListCtrl::GetItemColors(COLORREF*, COLORREF*, int) const {}

CCustomListCtrl::RowLook CCustomListCtrl::GetRowLook(long row) const {
  const bool focus = ProgramHasFocus();
  RowLook look;
  // Whether a row is drawn selected depends on its selection, program focus, the show-always
  // setting and whether it is the drop target.
  look.drawnSelected = IsRowDrawnSelected(IsSelected(row), focus, m_showSelectionAlways, row == m_nav.DropTarget());
  ColorPair pair = RowColorsFor(row, look.drawnSelected, m_colors);
  if (!look.drawnSelected) GetItemColors(&pair.text, &pair.back, static_cast<int>(row));
  look.text = pair.text;
  look.back = pair.back;
  // The focus rectangle is drawn only while the program has the focus.
  look.focusRect = row == m_nav.Focused() && focus;
  return look;
}

// --- geometry

hdx::ListGeometry CCustomListCtrl::Geometry() const {
  // Geometry is a copy of the current sizes, so a caller that changes m_topLine or m_scrollX has
  // to take a new one.
  hdx::ListGeometry geometry;
  geometry.count = m_nav.Count();
  geometry.mode = m_mode;
  geometry.rowHeight = m_rowHeight;
  geometry.cellWidth = m_cellSize.x;
  geometry.cellHeight = m_cellSize.y;
  const wxSize client = m_body->GetClientSize();
  geometry.clientWidth = client.x;
  geometry.clientHeight = client.y;
  geometry.contentWidth = TotalColumnWidth();
  geometry.topLine = m_topLine;
  geometry.scrollX = m_scrollX;
  return geometry;
}

long CCustomListCtrl::GetTopItem() const { return Geometry().TopItem(); }

int CCustomListCtrl::GetCountPerPage() const { return Geometry().CountPerPage(); }

wxRect CCustomListCtrl::GetRowRect(long row) const { return ToWxRect(Geometry().RowRect(row)); }

wxRect CCustomListCtrl::GetCellTextRect(long row, int column) const {
  // Cell rectangles exist only in report mode and for valid columns; anything else gives an empty
  // rectangle.
  if (m_mode != ListViewMode::Report || column < 0 || column >= GetColumnCount()) return wxRect();
  const wxRect rowRect = GetRowRect(row);
  if (rowRect.IsEmpty()) return wxRect();
  int x = rowRect.x;
  // The cell's left edge is found by adding the widths of the columns shown before it in display
  // order.
  for (int index : GetColumnsOrder()) {
    if (index == column) break;
    x += m_columns[index]->GetWidth();
  }
  const CellTextSpan span = SpanOf(x, column);
  return wxRect(span.left, rowRect.y, std::max(span.right - span.left, 0), rowRect.height);
}

CellTextSpan CCustomListCtrl::SpanOf(int cellLeft, int column) const {
  const int width = m_columns[static_cast<size_t>(column)]->GetWidth();
  // With check boxes, column 0 keeps room for the box instead of an icon.
  if (m_checkBoxes && column == 0)
    return CellTextSpanFor(cellLeft, width, true, wxRendererNative::Get().GetCheckBoxSize(m_body).x);
  int iconWidth = 0, iconHeight = 0;
  // The size of image 0 is used for every row's icon room; an empty or missing image list gives no
  // room.
  if (m_smallImages && m_smallImages->GetImageCount() > 0) m_smallImages->GetSize(0, iconWidth, iconHeight);
  return CellTextSpanFor(cellLeft, width, column == m_iconColumn, iconWidth);
}

void CCustomListCtrl::EnableCheckBoxes(bool enable) {
  m_checkBoxes = enable;
  RefreshRows();
}

bool CCustomListCtrl::IsItemChecked(long row) const {
  return m_stored && row >= 0 && row < m_nav.Count() && m_rows[static_cast<size_t>(row)].checked;
}

void CCustomListCtrl::CheckItem(long row, bool check) {
  if (!m_stored || row < 0 || row >= m_nav.Count()) return;
  m_rows[static_cast<size_t>(row)].checked = check;
  RefreshRows();
}

wxRect CCustomListCtrl::GetCheckBoxRect(long row) const {
  if (!m_checkBoxes || !m_stored || GetColumnCount() == 0) return wxRect();
  const wxRect text = GetCellTextRect(row, 0);
  if (text.IsEmpty()) return wxRect();
  const wxSize box = wxRendererNative::Get().GetCheckBoxSize(m_body);
  // The box sits one gap left of the cell text and is centred vertically on it.
  const int left = text.x - kListIconGap - box.x;
  return wxRect(left, text.y + (text.height - box.y) / 2, box.x, box.y);
}

bool CCustomListCtrl::ToggleCheckAt(const wxPoint& bodyPoint) {
  const long row = HitTest(bodyPoint);
  // A click counts only inside the box of the row hit, not anywhere on the row.
  if (row < 0 || !GetCheckBoxRect(row).Contains(bodyPoint)) return false;
  ToggleCheck(row);
  return true;
}

void CCustomListCtrl::ToggleCheck(long row) {
  const bool check = !IsItemChecked(row);
  CheckItem(row, check);
  // The event is sent after the check has changed, so handlers read the new state.
  SendListEvent(check ? wxEVT_LIST_ITEM_CHECKED : wxEVT_LIST_ITEM_UNCHECKED, row);
}

wxString CCustomListCtrl::GetCellShownText(long row, int column) const {
  const wxRect span = GetCellTextRect(row, column);
  if (span.IsEmpty()) return wxString();
  wxClientDC dc(m_body);
  dc.SetFont(m_body->GetFont());
  wxCoord width = 0, height = 0;
  // The text is fitted exactly as painting fits it, so the result is what the user sees, ellipsis
  // included.
  return FitCellText(dc, OnGetItemText(row, column), span.width, &width, &height);
}

long CCustomListCtrl::HitTest(const wxPoint& p) const { return Geometry().HitTest(p.x, p.y); }

void CCustomListCtrl::SetTopLine(long line) {
  // The line is clamped to the valid range; an unchanged line neither scrolls nor repaints.
  const long top = Geometry().ClampTopLine(line);
  if (top == m_topLine) return;
  m_topLine = top;
  m_body->SetScrollPos(wxVERTICAL, static_cast<int>(m_topLine));
  RefreshRows();
}

void CCustomListCtrl::SetScrollX(int x) {
  const int clamped = Geometry().ClampScrollX(x);
  if (clamped == m_scrollX) return;
  // The header is shifted by the difference: moving from 0 to 30 scrolls its content 30 pixels
  // left.
  m_header->ScrollWindow(m_scrollX - clamped, 0);
  m_scrollX = clamped;
  m_body->SetScrollPos(wxHORIZONTAL, m_scrollX);
  RefreshRows();
}

void CCustomListCtrl::EnsureVisible(long row) {
  if (row < 0 || row >= m_nav.Count()) return;
  const long top = Geometry().TopLineShowing(row);
  if (top != m_topLine) SetTopLine(top);
}

void CCustomListCtrl::ScrollToItem(long row) {
  if (row < 0 || row >= m_nav.Count()) return;
  SetTopLine(row / Geometry().RowsPerLine());
}

void CCustomListCtrl::SetViewMode(ListViewMode mode, const wxSize& cellSize) {
  m_mode = mode;
  // A cell is at least 1 by 1 pixel.
  m_cellSize = wxSize(std::max(cellSize.x, 1), std::max(cellSize.y, 1));
  // Changing the mode starts at the top and at the left, then brings the focused row back into
  // view.
  m_topLine = 0;
  SetScrollX(0);
  LayoutChildren();
  if (m_nav.Focused() >= 0) EnsureVisible(m_nav.Focused());
  RefreshRows();
}

void CCustomListCtrl::LayoutChildren() {
  const wxSize client = GetClientSize();
  const bool report = m_mode == ListViewMode::Report;
  m_header->Show(report);
  // The header takes no height outside report mode, so the body fills the whole window.
  const int headerHeight = report ? m_header->GetBestSize().y : 0;
  m_header->SetSize(0, 0, client.x, headerHeight);
  m_body->SetSize(0, headerHeight, client.x, std::max(client.y - headerHeight, 0));
  UpdateScrollbars();
}

void CCustomListCtrl::UpdateScrollbars() {
  // The flag stops a nested call while the scrollbars are being set, and nothing is done until the
  // body exists.
  if (m_updatingScrollbars || !m_body) return;
  m_updatingScrollbars = true;
  const hdx::ListGeometry geometry = Geometry();
  const long lines = geometry.LineCount();
  const int shown = geometry.FullLinesShown();
  // The top line is clamped again here, e.g. after rows were removed or the window grew.
  m_topLine = geometry.ClampTopLine(m_topLine);
  m_body->SetScrollbar(wxVERTICAL, static_cast<int>(m_topLine), std::max(shown, 1), static_cast<int>(lines));
  if (m_mode == ListViewMode::Report) {
    const int x = geometry.ClampScrollX(m_scrollX);
    if (x != m_scrollX) {
      m_header->ScrollWindow(m_scrollX - x, 0);
      m_scrollX = x;
    }
    m_body->SetScrollbar(wxHORIZONTAL, m_scrollX, std::max(geometry.clientWidth, 1), geometry.contentWidth);
  } else {
    // Thumbnail mode has no horizontal scrollbar.
    m_body->SetScrollbar(wxHORIZONTAL, 0, 0, 0);
  }
  m_updatingScrollbars = false;
}

void CCustomListCtrl::RefreshRows() {
  // Refresh does not erase the background, since PaintBody clears the whole body itself.
  if (m_body) m_body->Refresh(false);
}

// --- painting

void CCustomListCtrl::PaintBody(wxDC& dc) {
  dc.SetBackground(wxBrush(m_body->GetBackgroundColour()));
  dc.Clear();
  if (m_nav.Count() == 0) return;
  dc.SetFont(m_body->GetFont());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const hdx::ListGeometry geometry = Geometry();
  const long perLine = geometry.RowsPerLine();
  const int lineHeight = geometry.LineHeight();
  const long firstLine = m_topLine;
  const long endLine = geometry.EndLineShown();
  if (m_mode == ListViewMode::Report) {
    const std::vector<int> order = GetColumnsOrder();
    const int width = geometry.contentWidth;
    // In report mode each line is one row, so the row index is also the line index: row r is drawn
    // at y = (r - firstLine) * lineHeight.
    for (long row = firstLine; row < endLine; ++row) {
      DrawReportRow(dc, row, wxRect(-m_scrollX, static_cast<int>(row - firstLine) * lineHeight, width, lineHeight),
                    order);
    }
    return;
  }
  for (long line = firstLine; line < endLine; ++line) {
    for (long k = 0; k < perLine; ++k) {
      const long row = line * perLine + k;
      if (row >= m_nav.Count()) break;
      const RowLook look = GetRowLook(row);
      const wxRect cell = ToWxRect(geometry.RowRect(row));
      // Each cell is clipped, so its picture and text cannot spill over its neighbours.
      wxDCClipper clip(dc, cell);
      DrawThumbnailCell(dc, row, cell, look);
      if (look.focusRect) wxRendererNative::Get().DrawFocusRect(m_body, dc, wxRect(cell).Deflate(1));
    }
  }
}

void CCustomListCtrl::DrawReportRow(wxDC& dc, long row, const wxRect& rect, const std::vector<int>& order) {
  const RowLook look = GetRowLook(row);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToWxColour(look.back)));
  dc.DrawRectangle(rect);
  dc.SetTextForeground(ToWxColour(look.text));
  int iconWidth = 0, iconHeight = 0;
  if (m_smallImages && m_smallImages->GetImageCount() > 0) m_smallImages->GetSize(0, iconWidth, iconHeight);
  const int clientWidth = m_body->GetClientSize().x;
  int x = rect.x;
  for (int column : order) {
    const int width = m_columns[column]->GetWidth();
    // Cells off screen or zero pixels wide are skipped, but x still moves past them.
    if (x + width > 0 && x < clientWidth && width > 0) {
      wxDCClipper clip(dc, wxRect(x, rect.y, width, rect.height));
      const CellTextSpan span = SpanOf(x, column);
      // With check boxes enabled, column 0 draws the box; any other icon column draws the row's
      // small image.
      if (m_checkBoxes && column == 0 && span.iconLeft >= 0) {
        const wxSize box = wxRendererNative::Get().GetCheckBoxSize(m_body);
        wxRendererNative::Get().DrawCheckBox(m_body, dc,
                                             wxRect(span.iconLeft, rect.y + (rect.height - box.y) / 2, box.x, box.y),
                                             IsItemChecked(row) ? int(wxCONTROL_CHECKED) : 0);
      } else if (span.iconLeft >= 0) {
        const int image = OnGetItemImage(row);
        // An image index outside the list draws no icon, and the text is still drawn.
        if (image >= 0 && image < m_smallImages->GetImageCount()) {
          m_smallImages->Draw(image, dc, span.iconLeft, rect.y + (rect.height - iconHeight) / 2,
                              wxIMAGELIST_DRAW_TRANSPARENT);
        }
      }
      DrawCellText(dc, OnGetItemText(row, column), span.left, span.right, rect.y, rect.height,
                   FromWxAlignment(m_columns[column]->GetAlignment()));
    }
    x += width;
  }
  if (m_gridLines) {
    // Each row draws its own bottom line and the right edge of each cell.
    dc.SetPen(wxPen(GridLineColour()));
    // Each row draws its own bottom line and the right edge of each cell, so no grid line is
    // shared between two rows.
    dc.DrawLine(rect.x, rect.GetBottom(), x, rect.GetBottom());
    int edge = rect.x;
    for (int column : order) {
      edge += m_columns[column]->GetWidth();
      // edge - 1 puts the line on the last pixel of its own cell.
      dc.DrawLine(edge - 1, rect.y, edge - 1, rect.GetBottom() + 1);
    }
  }
  if (look.focusRect) wxRendererNative::Get().DrawFocusRect(m_body, dc, rect);
}

void CCustomListCtrl::DrawThumbnailCell(wxDC& dc, long row, const wxRect& cell, const RowLook& look) {
  // The cell's background is drawn 2 pixels inside its rectangle, leaving a gap between
  // neighbouring cells.
  const wxRect inner = wxRect(cell).Deflate(2);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToWxColour(look.back)));
  dc.DrawRectangle(inner);
  dc.SetTextForeground(ToWxColour(look.text));
  const int textHeight = dc.GetCharHeight();
  const int image = OnGetItemImage(row);
  if (m_largeImages && image >= 0 && image < m_largeImages->GetImageCount()) {
    int w = 0, h = 0;
    m_largeImages->GetSize(image, w, h);
    // The image is centred in the space above the label, never above the inner top edge.
    const int room = inner.height - textHeight - 4;
    m_largeImages->Draw(image, dc, inner.x + (inner.width - w) / 2, inner.y + std::max(0, (room - h) / 2),
                        wxIMAGELIST_DRAW_TRANSPARENT);
  }
  // The label is column 0's text, centred at the bottom of the cell with an inset on both sides.
  DrawCellText(dc, OnGetItemText(row, 0), inner.x + kListCellInset, inner.GetRight() - kListCellInset,
               inner.GetBottom() - textHeight - 2, textHeight, ColumnAlign::Centre);
}

// --- what the user does

void CCustomListCtrl::UserClick(long row, bool shift, bool control) { Apply(m_nav.Click(row, shift, control)); }

void CCustomListCtrl::UserRightClick(long row, const wxPoint& point) {
  Apply(m_nav.RightClick(row));
  SendListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, row, -1, point);
}

bool CCustomListCtrl::UserKey(hdx::ListKey key, bool shift, bool control) {
  const hdx::ListUserResult result = m_nav.Key(key, shift, control, Geometry());
  Apply(result);
  // True means the key was used here; false lets the caller pass it on.
  return !result.passOn;
}

void CCustomListCtrl::Apply(const hdx::ListUserResult& result) {
  // State changes are applied before any events are sent, so handlers see the list already
  // scrolled and redrawn.
  if (result.reveal) EnsureVisible(m_nav.Focused());
  if (result.redraw) RefreshRows();
  if (result.focusMoved) SendListEvent(wxEVT_LIST_ITEM_FOCUSED, m_nav.Focused());
  if (result.selectionChanged) SendSelectionChanged();
  if (result.activated >= 0) SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, result.activated);
  if (result.scrollBy != 0) SetScrollX(m_scrollX + result.scrollBy);
}

void CCustomListCtrl::SendSelectionChanged() {
  // An empty selection sends a deselect with row -1; otherwise the select event carries the
  // focused row, which may not be the row that just changed.
  if (m_nav.Selection().IsEmpty()) SendListEvent(wxEVT_LIST_ITEM_DESELECTED, -1);
  else SendListEvent(wxEVT_LIST_ITEM_SELECTED, m_nav.Focused());
}

void CCustomListCtrl::SendListEvent(wxEventType type, long row, int column, const wxPoint& point) {
  wxListEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetIndex(row);
  event.SetColumn(column);
  event.SetPoint(point);
  wxListItem item;
  item.SetId(row);
  item.SetColumn(column);
  event.SetItem(item);
  // ProcessEvent handles the event at once, before this call returns.
  GetEventHandler()->ProcessEvent(event);
}
