// The one report list of the program: a header (column order, widths, sort
// mark) over a body that paints every visible row itself, in the odd, even
// and selected colours its owner sets, with a row height from its font, an
// icon column, inset cells cut with an ellipsis, and a focus rectangle.
//
// Rows are virtual: the list holds a count, a selection store and a focus,
// and asks OnGetItemText and OnGetItemImage for the rows it draws, so a
// list of a million rows costs nothing until a row is seen. Small lists
// may instead insert rows with their texts (stored rows), as the catalog
// lists do.
//
// Where the rows lie (hdx::ListGeometry) and what clicks and keys do to the
// selection and the focus (hdx::ListNavigation) are decided without the
// window; the list draws, and forwards what its body window receives.
//
// The list sends wxListEvents from its own id: wxEVT_LIST_COL_CLICK and
// wxEVT_LIST_COL_RIGHT_CLICK from the header, wxEVT_LIST_COL_END_DRAG after
// a column was resized, wxEVT_LIST_ITEM_SELECTED (index: the focused row)
// after the user changed the selection, wxEVT_LIST_ITEM_DESELECTED (index
// -1) when the user cleared it, wxEVT_LIST_ITEM_FOCUSED,
// wxEVT_LIST_ITEM_ACTIVATED, wxEVT_LIST_ITEM_RIGHT_CLICK,
// wxEVT_LIST_BEGIN_DRAG and wxEVT_LIST_KEY_DOWN. A right click on the
// header beyond the last column sends wxEVT_LIST_COL_RIGHT_CLICK with
// column -1. wxEVT_LIST_KEY_DOWN comes before the list acts on the key and
// carries the key's modifiers (wxMOD_*) as its extra long; an owner that
// acts on the key itself vetoes the event, and the list then leaves it.
//
// UI thread only.
#pragma once

#include <wx/window.h>

#include <memory>
#include <vector>

#include "Columns/ColumnInserters.h"
#include "Main/ColorSet.h"
#include "View/ListGeometry.h"
#include "View/ListNavigation.h"
#include "View/ListRowStyle.h"

class wxDC;
class wxHeaderColumnSimple;
class wxImageList;
class wxHeaderCtrl;

class CCustomListCtrl : public wxWindow, public ColumnHeaderList, public TextMeasurer {
 public:
  CCustomListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxBORDER_THEME);
  ~CCustomListCtrl() override;

  // Columns, by index; the display order is separate.
  int InsertColumn(int column, const wxString& header, ColumnAlign align = ColumnAlign::Left, int width = 80);
  void DeleteColumn(int column);
  void DeleteAllColumns();
  int GetColumnCount() const override;
  void AppendColumn(const std::wstring& header, ColumnAlign align, int width) override;
  wxString GetColumnText(int column) const;
  ColumnAlign GetColumnAlign(int column) const;
  int GetColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  // At each display position the index of the column shown there.
  std::vector<int> GetColumnsOrder() const;
  // Ignored unless it holds every column index once.
  void SetColumnsOrder(const std::vector<int>& order);
  void SetSortMark(int column, bool ascending);
  void ClearSortMark();
  int GetSortMarkColumn() const;  // -1: none
  bool IsSortMarkAscending() const;
  // A click on the header of `column` of a list its owner sorts by
  // `*sortColumn`: that column turns its order over, another one becomes
  // the key, ascending, and the old mark goes.
  void ToggleSortColumn(int column, int* sortColumn, bool* ascending);

  // The width of a text in the list's font.
  int TextWidth(const std::wstring& text) const override;

  // Virtual rows: the count alone. Stored rows are dropped.
  void SetItemCount(long count);
  long GetItemCount() const { return m_nav.Count(); }
  // Stored rows; -1 on a list of virtual rows.
  long InsertItem(long row, const wxString& text, int image = -1);
  bool SetItemText(long row, int column, const wxString& text);
  bool SetItemImage(long row, int image);
  bool SetItemData(long row, wxUIntPtr data);
  wxUIntPtr GetItemData(long row) const;
  bool DeleteItem(long row);
  void DeleteAllItems();
  // Orders stored rows: `compare` gets two rows' data and `sortData`, and
  // a negative answer puts the first before the second. Equal rows keep
  // their order; selection and focus stay with their rows.
  void SortItems(int (*compare)(wxUIntPtr, wxUIntPtr, wxIntPtr), wxIntPtr sortData);
  wxString GetItemText(long row, int column = 0) const { return OnGetItemText(row, column); }
  int GetItemImage(long row) const { return OnGetItemImage(row); }
  // Check boxes of stored rows, drawn before the first column's text. A
  // click on a box or the space bar on the focused row turns it over and
  // sends wxEVT_LIST_ITEM_CHECKED or wxEVT_LIST_ITEM_UNCHECKED.
  void EnableCheckBoxes(bool enable = true);
  bool HasCheckBoxes() const { return m_checkBoxes; }
  bool IsItemChecked(long row) const;
  void CheckItem(long row, bool check);
  // The check box of a row in body coordinates; empty without one.
  wxRect GetCheckBoxRect(long row) const;

  // Selection and focus.
  bool IsSelected(long row) const { return m_nav.IsSelected(row); }
  void SelectItem(long row, bool select = true);
  void SelectAll();
  void ClearSelection();
  long GetSelectedItemCount() const;
  // The first selected row after `after` (-1: from the start); -1 at the end.
  long GetNextSelected(long after) const;
  long GetFocusedItem() const { return m_nav.Focused(); }
  void SetFocusedItem(long row);
  long GetDropTargetItem() const { return m_nav.DropTarget(); }
  void SetDropTargetItem(long row);
  void SetSingleSelection(bool single) { m_nav.SetSingleSelection(single); }
  void SetShowSelectionAlways(bool always);

  // What the owner sets before the list is shown and whenever the
  // settings change.
  void SetOddColors(COLORREF text, COLORREF back);
  void SetEvenColors(COLORREF text, COLORREF back);
  void SetSelectedColors(COLORREF text, COLORREF back);
  // Lines between the rows and between the columns of the report mode,
  // in the face colour of controls (GridLineColour).
  void SetGridLines(bool on);
  bool HasGridLines() const { return m_gridLines; }
  static wxColour GridLineColour();
  void SetMinRowHeight(int pixels) { m_minRowHeight = pixels; }
  void SetExtraRowSpacing(int pixels) { m_extraSpacing = pixels; }
  void SetIconColumn(int column);
  int GetIconColumn() const { return m_iconColumn; }
  // Not owned; null for none.
  void SetImageList(wxImageList* small);
  void SetLargeImageList(wxImageList* large);
  bool SetFont(const wxFont& font) override;
  // The colour below the last row and right of the last column.
  bool SetBackgroundColour(const wxColour& colour) override;
  // Asks MeasureItem again after the font or the spacing changed.
  void RemeasureItems();
  int GetRowHeight() const { return m_rowHeight; }

  // How a row is drawn now; the painter uses the same answer.
  struct RowLook {
    COLORREF text = 0;
    COLORREF back = 0;
    bool drawnSelected = false;
    bool focusRect = false;
  };
  RowLook GetRowLook(long row) const;
  // The span a cell's text is drawn in, in body coordinates; empty for a
  // row not shown or a column not known.
  wxRect GetCellTextRect(long row, int column) const;
  wxRect GetRowRect(long row) const;
  // The cell's text as drawn: on one line, cut with an ellipsis at the end
  // when its span is too narrow.
  wxString GetCellShownText(long row, int column) const;

  // Scrolling. In thumbnail mode a line holds several rows.
  long GetTopItem() const;
  int GetCountPerPage() const;
  void EnsureVisible(long row);
  // Scrolls so the row is in the top line.
  void ScrollToItem(long row);
  int GetScrollX() const { return m_scrollX; }
  void SetScrollX(int x);
  // The row under a point of the body; -1 for none.
  long HitTest(const wxPoint& bodyPoint) const;

  // The thumbnail mode of the file list: rows become cells of `cellSize`
  // in lines, drawn by DrawThumbnailCell; the header is hidden.
  void SetViewMode(ListViewMode mode, const wxSize& cellSize = wxSize(128, 128));
  ListViewMode GetViewMode() const { return m_mode; }

  wxWindow* GetBody() const;
  wxHeaderCtrl* GetHeader() const;

 protected:
  wxSize DoGetBestSize() const override { return wxSize(200, 120); }

  // Virtual rows answer these; stored rows are answered by the list.
  virtual wxString OnGetItemText(long row, long column) const;
  virtual int OnGetItemImage(long row) const;
  // Called for every row not drawn as selected, with its colours filled
  // in; may change both. This class changes nothing.
  virtual void GetItemColors(COLORREF* text, COLORREF* back, int row) const;
  // The height of every row: the font's height or the minimum, whichever
  // is greater, plus the extra spacing.
  virtual int MeasureItem();
  // Whether some window of the program has the keyboard focus.
  virtual bool ProgramHasFocus() const;
  // One cell of the thumbnail mode: the large icon over the first column's
  // text, by default.
  virtual void DrawThumbnailCell(wxDC& dc, long row, const wxRect& cell, const RowLook& look);

 private:
  class Body;
  class Header;
  friend class Body;
  friend class Header;

  struct StoredRow {
    std::vector<wxString> texts;
    int image = -1;
    wxUIntPtr data = 0;
    bool checked = false;
  };

  // Where a cell's text (and its icon or check box) goes.
  CellTextSpan SpanOf(int cellLeft, int column) const;
  // Turns the check box at a body point over; false when none is there.
  bool ToggleCheckAt(const wxPoint& bodyPoint);
  void ToggleCheck(long row);

  void LayoutChildren();
  void UpdateScrollbars();
  void RefreshRows();
  int TotalColumnWidth() const;
  // The rows' places as the body shows them now.
  hdx::ListGeometry Geometry() const;
  void SetTopLine(long line);
  void PaintBody(wxDC& dc);
  void DrawReportRow(wxDC& dc, long row, const wxRect& rect, const std::vector<int>& order);
  void HeaderColumnChanged(int column);
  // The column whose header spans a point of the header; -1 beyond the last.
  int HeaderColumnAt(int headerX) const;

  // What the user did, with the events it sends.
  void UserClick(long row, bool shift, bool control);
  void UserRightClick(long row, const wxPoint& point);
  // False for a key the list has no use for.
  bool UserKey(hdx::ListKey key, bool shift, bool control);
  void Apply(const hdx::ListUserResult& result);
  void SendListEvent(wxEventType type, long row, int column = -1, const wxPoint& point = wxDefaultPosition);
  void SendSelectionChanged();

  Body* m_body = nullptr;
  Header* m_header = nullptr;
  std::vector<std::unique_ptr<wxHeaderColumnSimple>> m_columns;

  hdx::ListNavigation m_nav;  // the count, selection, focus, anchor and drop target
  bool m_stored = false;
  bool m_checkBoxes = false;
  std::vector<StoredRow> m_rows;
  bool m_showSelectionAlways = false;

  ListRowColors m_colors;
  bool m_gridLines = false;
  int m_minRowHeight = 0;
  int m_extraSpacing = 0;
  int m_iconColumn = 0;
  int m_rowHeight = 16;
  wxImageList* m_smallImages = nullptr;
  wxImageList* m_largeImages = nullptr;

  ListViewMode m_mode = ListViewMode::Report;
  wxSize m_cellSize{128, 128};
  long m_topLine = 0;
  int m_scrollX = 0;
  bool m_updatingScrollbars = false;
};
