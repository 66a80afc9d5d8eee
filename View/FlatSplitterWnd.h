// The splitter of the main window: a grid of panes in rows and columns with
// bars between them that the user drags. Its bars and the borders round its
// panes can be drawn flat in the settings' colours. Panes are children of
// the splitter, placed by RecalcLayout. UI thread only.
#pragma once

#include <wx/window.h>

#include <vector>

#include "Main/ColorSet.h"
#include "View/SplitterLayout.h"

class wxDC;

class CFlatSplitterWnd : public wxWindow {
 public:
  enum class SplitKind { Box, Bar, Intersection, Border };

  // What HitTest reports: nothing, or a bar numbered from its row or column.
  static constexpr int kHitNone = 0;
  static constexpr int kHitRowBar = 101;      // + row: the bar below that row
  static constexpr int kHitColumnBar = 201;   // + column: the bar right of it
  static constexpr int kHitIntersection = 301;  // + row * 16 + column

  CFlatSplitterWnd(wxWindow* parent, int rows, int columns, wxWindowID id = wxID_ANY);

  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  // The pane must be a child of the splitter.
  void SetPane(int row, int column, wxWindow* pane);
  wxWindow* GetPane(int row, int column) const;
  // The size the track should have and the size below which it is hidden;
  // the last row and column take what is left.
  void SetRowInfo(int row, int ideal, int minimum);
  void SetColumnInfo(int column, int ideal, int minimum);
  // The size after the last layout, and the minimum.
  void GetRowInfo(int row, int* current, int* minimum) const;
  void GetColumnInfo(int column, int* current, int* minimum) const;

  // Lays the panes out and redraws the bars; nothing while the layout is
  // frozen.
  virtual void RecalcLayout();
  // Draws one part; `dc` null asks for a repaint of `rect` only.
  virtual void OnDrawSplitter(wxDC* dc, SplitKind kind, const wxRect& rect);
  // Which bar a point of the client area is on; kHitNone under the drag
  // lock, so no bar reacts to the mouse.
  virtual int HitTest(const wxPoint& point) const;
  // Bar size and gap become n + 2.
  virtual void SetSplitterSize(int n);
  virtual void SetDragLock(int lock);
  virtual void SetLayoutFreeze(int freeze);

  // Custom colours on: bars filled with `bar`, pane borders drawn with the
  // top and left sides in `topLeft`, bottom and right in `bottomRight`.
  // Off: the desktop's own bars, borders in the button-shadow colour.
  void SetFlatColors(bool custom, COLORREF topLeft, COLORREF bottomRight, COLORREF bar);
  bool HasCustomColors() const { return m_customColors != 0; }

  int GetBarSize() const { return m_barSize; }
  int GetGap() const { return m_gap; }
  int GetBorder() const { return m_border; }
  int IsDragLocked() const { return m_dragLock; }
  int IsLayoutFrozen() const { return m_layoutFreeze; }
  SplitterGeometry Geometry() const;

 protected:
  wxSize DoGetBestSize() const override { return wxSize(400, 300); }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void EndDrag();
  wxRect BarRect(const SplitterRect& gapRect, bool betweenRows) const;

  std::vector<SplitterTrack> m_rows;
  std::vector<SplitterTrack> m_columns;
  std::vector<wxWindow*> m_panes;  // row-major; children, not owned here

  int m_barSize = 9;
  int m_gap = 9;
  int m_border = 1;

  int m_dragLock = 0;
  int m_layoutFreeze = 0;
  int m_customColors = 0;
  COLORREF m_borderTopLeft = 0;
  COLORREF m_borderBottomRight = 0;
  COLORREF m_barColor = 0;

  int m_dragRow = -1;
  int m_dragColumn = -1;
  wxPoint m_dragGrab;  // pointer offset inside the grabbed bar
};
