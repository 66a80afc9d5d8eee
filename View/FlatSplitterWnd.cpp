/*
 * Lays out a fixed grid of child panes separated by bars the user drags, keeping each row and
 * column as a SplitterTrack whose ideal and minimum sizes feed LayoutSplitterTracks. RecalcLayout
 * turns the tracks into pixel sizes, and a SplitterGeometry built from them places each pane,
 * locates the bars for painting and maps points to bars. A left press on a bar records which row
 * and column bar is held and captures the mouse. Each motion then rewrites that track's ideal size
 * and lays out again, until release, loss of capture or a motion without the button ends the drag.
 * The layout freeze stops layout, and the drag lock stops hit testing and with it all dragging.
 */
#include "View/FlatSplitterWnd.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

#include "ui/WxColours.h"
#include "ui/WxPixelRect.h"

// At least one row and one column are kept even for zero or negative counts, and the pane table
// starts with a null for every cell.
CFlatSplitterWnd::CFlatSplitterWnd(wxWindow* parent, int rows, int columns, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN),
      m_rows(static_cast<size_t>(std::max(rows, 1))),
      m_columns(static_cast<size_t>(std::max(columns, 1))),
      m_panes(m_rows.size() * m_columns.size(), nullptr) {
  // The paint handler clears the whole client area itself, so no separate background erase is
  // wanted.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CFlatSplitterWnd::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent&) { RecalcLayout(); });
  Bind(wxEVT_LEFT_DOWN, &CFlatSplitterWnd::OnLeftDown, this);
  Bind(wxEVT_MOTION, &CFlatSplitterWnd::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &CFlatSplitterWnd::OnLeftUp, this);
  // When the system takes the capture away, the drag ends without ReleaseMouse, since there is no
  // capture left to release.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    m_dragRow = m_dragColumn = -1;
  });
  // During a drag the resize cursor stays when the pointer leaves, because the captured mouse
  // still moves the bar.
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
    if (m_dragRow < 0 && m_dragColumn < 0) SetCursor(wxNullCursor);
  });
}

void CFlatSplitterWnd::SetPane(int row, int column, wxWindow* pane) {
  // Out-of-range cells are ignored. The table is row-major, so in a 2 by 3 grid cell (1, 2) is
  // entry 1 * 3 + 2 = 5.
  if (row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount()) return;
  m_panes[static_cast<size_t>(row * GetColumnCount() + column)] = pane;
  RecalcLayout();
}

wxWindow* CFlatSplitterWnd::GetPane(int row, int column) const {
  if (row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount()) return nullptr;
  return m_panes[static_cast<size_t>(row * GetColumnCount() + column)];
}

// Stores sizes only; nothing moves until the next RecalcLayout.
void CFlatSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
  if (row < 0 || row >= GetRowCount()) return;
  m_rows[static_cast<size_t>(row)].ideal = ideal;
  m_rows[static_cast<size_t>(row)].minimum = minimum;
}

void CFlatSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
  if (column < 0 || column >= GetColumnCount()) return;
  m_columns[static_cast<size_t>(column)].ideal = ideal;
  m_columns[static_cast<size_t>(column)].minimum = minimum;
}

void CFlatSplitterWnd::GetRowInfo(int row, int* current, int* minimum) const {
  // An out-of-range row reports the values of a default-constructed SplitterTrack.
  const SplitterTrack t = row >= 0 && row < GetRowCount() ? m_rows[static_cast<size_t>(row)] : SplitterTrack{};
  if (current) *current = t.current;
  if (minimum) *minimum = t.minimum;
}

void CFlatSplitterWnd::GetColumnInfo(int column, int* current, int* minimum) const {
  const SplitterTrack t =
      column >= 0 && column < GetColumnCount() ? m_columns[static_cast<size_t>(column)] : SplitterTrack{};
  if (current) *current = t.current;
  if (minimum) *minimum = t.minimum;
}

// No layout or repaint follows; the caller lays out again for the new gap to show.
void CFlatSplitterWnd::SetSplitterSize(int n) {
  m_barSize = n + 2;
  m_gap = n + 2;
}

void CFlatSplitterWnd::SetDragLock(int lock) { m_dragLock = lock; }

void CFlatSplitterWnd::SetLayoutFreeze(int freeze) { m_layoutFreeze = freeze; }

void CFlatSplitterWnd::SetFlatColors(bool custom, COLORREF topLeft, COLORREF bottomRight, COLORREF bar) {
  m_customColors = custom ? 1 : 0;
  m_borderTopLeft = topLeft;
  m_borderBottomRight = bottomRight;
  m_barColor = bar;
  Refresh();
}

// Built anew on each call from the tracks' current sizes and the present client size.
SplitterGeometry CFlatSplitterWnd::Geometry() const {
  const wxSize client = GetClientSize();
  return SplitterGeometry(m_rows, m_columns, m_gap, m_border, client.x, client.y);
}

void CFlatSplitterWnd::RecalcLayout() {
  // While frozen, size events lay nothing out either, so after unfreezing an explicit RecalcLayout
  // is needed to catch up.
  if (m_layoutFreeze) return;
  const wxSize client = GetClientSize();
  // Each axis gets the client extent less one border on each side, with m_gap between neighbouring
  // tracks.
  LayoutSplitterTracks(m_rows, client.y - 2 * m_border, m_gap);
  LayoutSplitterTracks(m_columns, client.x - 2 * m_border, m_gap);
  const SplitterGeometry geometry = Geometry();
  for (int row = 0; row < GetRowCount(); ++row) {
    for (int column = 0; column < GetColumnCount(); ++column) {
      // Empty cells are skipped; panes are sized only after both axes are laid out, because Pane
      // reads rows and columns together.
      if (wxWindow* pane = GetPane(row, column)) pane->SetSize(ToWxRect(geometry.Pane(row, column)));
    }
  }
  Refresh();
}

wxRect CFlatSplitterWnd::BarRect(const SplitterRect& gapRect, bool betweenRows) const {
  // The bar is centred in the gap between the panes.
  wxRect r = ToWxRect(gapRect);
  // The bar never exceeds the gap. With gap 11 and bar size 7, the bar starts (11 - 7) / 2 = 2
  // pixels into the gap and is 7 wide; SetSplitterSize keeps both equal, so the offset is then 0.
  const int size = std::min(m_barSize, m_gap);
  if (betweenRows) {
    r.y += (m_gap - size) / 2;
    r.height = size;
  } else {
    r.x += (m_gap - size) / 2;
    r.width = size;
  }
  return r;
}

void CFlatSplitterWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Bars are drawn first, then the pane borders, over a button-face background; a grid of n rows
  // has n - 1 row bars.
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
  const SplitterGeometry geometry = Geometry();
  for (int row = 0; row + 1 < GetRowCount(); ++row) {
    OnDrawSplitter(&dc, SplitKind::Bar, BarRect(geometry.RowBar(row), true));
  }
  for (int column = 0; column + 1 < GetColumnCount(); ++column) {
    OnDrawSplitter(&dc, SplitKind::Bar, BarRect(geometry.ColumnBar(column), false));
  }
  for (int row = 0; row < GetRowCount(); ++row) {
    for (int column = 0; column < GetColumnCount(); ++column) {
      const SplitterRect pane = geometry.Pane(row, column);
      // Panes squeezed to nothing get no border; the border rect grows by m_border on every side,
      // so it lies just outside the pane.
      if (pane.width <= 0 || pane.height <= 0) continue;
      OnDrawSplitter(&dc, SplitKind::Border, ToWxRect(pane).Inflate(m_border));
    }
  }
}

void CFlatSplitterWnd::OnDrawSplitter(wxDC* dc, SplitKind kind, const wxRect& rect) {
  // Without a DC the part is only invalidated, and the next OnPaint draws it.
  if (!dc) {
    RefreshRect(rect);
    return;
  }
  if (rect.IsEmpty()) return;
  switch (kind) {
    case SplitKind::Box:
    case SplitKind::Intersection:
      break;  // static splitters have neither
    case SplitKind::Bar:
      if (m_customColors) {
        dc->SetPen(*wxTRANSPARENT_PEN);
        dc->SetBrush(wxBrush(ToWxColour(m_barColor)));
        dc->DrawRectangle(rect);
      } else {
        // The sash direction follows the rect's shape: taller than wide means a bar between
        // columns, placed by its x; otherwise it is placed by its y.
        const bool vertical = rect.height > rect.width;
        wxRendererNative::Get().DrawSplitterSash(this, *dc, GetClientSize(), vertical ? rect.x : rect.y,
                                                 vertical ? wxVERTICAL : wxHORIZONTAL);
      }
      break;
    case SplitKind::Border: {
      const wxColour topLeft =
          m_customColors ? ToWxColour(m_borderTopLeft) : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
      const wxColour bottomRight =
          m_customColors ? ToWxColour(m_borderBottomRight) : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
      // The top and left edges use the first colour and the bottom and right the second; the
      // bottom line runs to r + 1 so that it also covers the corner pixel at r.
      const int l = rect.x, t = rect.y, r = rect.GetRight(), b = rect.GetBottom();
      dc->SetPen(wxPen(topLeft));
      dc->DrawLine(l, t, r, t);
      dc->DrawLine(l, t, l, b);
      dc->SetPen(wxPen(bottomRight));
      dc->DrawLine(l, b, r + 1, b);
      dc->DrawLine(r, t, r, b);
      break;
    }
  }
}

int CFlatSplitterWnd::HitTest(const wxPoint& point) const {
  // The lock makes every point a miss, so cursors, presses and drags all stop together.
  if (m_dragLock) return kHitNone;
  const SplitterGeometry::Hit hit = Geometry().HitTest(point.x, point.y);
  // A point on both a row bar and a column bar packs both indices: row bar 1 and column bar 2 give
  // 301 + 1 * 16 + 2 = 319, which OnLeftDown splits back with / 16 and % 16.
  if (hit.rowBar >= 0 && hit.columnBar >= 0) return kHitIntersection + hit.rowBar * 16 + hit.columnBar;
  if (hit.rowBar >= 0) return kHitRowBar + hit.rowBar;
  if (hit.columnBar >= 0) return kHitColumnBar + hit.columnBar;
  return kHitNone;
}

void CFlatSplitterWnd::OnLeftDown(wxMouseEvent& event) {
  const int hit = HitTest(event.GetPosition());
  if (hit == kHitNone) return;
  const SplitterGeometry geometry = Geometry();
  // The tests run from the highest base down, because each kind's codes lie above the base of the
  // kind before it.
  if (hit >= kHitIntersection) {
    m_dragRow = (hit - kHitIntersection) / 16;
    m_dragColumn = (hit - kHitIntersection) % 16;
  } else if (hit >= kHitColumnBar) {
    m_dragColumn = hit - kHitColumnBar;
  } else {
    m_dragRow = hit - kHitRowBar;
  }
  // On each dragged axis the grab offset is the pointer's distance from the bar's edge, and on an
  // undragged axis it is 0. This keeps the bar in place under the pointer instead of jumping its
  // edge to it.
  const int barX = m_dragColumn >= 0 ? geometry.ColumnBar(m_dragColumn).x : event.GetX();
  const int barY = m_dragRow >= 0 ? geometry.RowBar(m_dragRow).y : event.GetY();
  m_dragGrab = wxPoint(event.GetX() - barX, event.GetY() - barY);
  if (!HasCapture()) CaptureMouse();
}

void CFlatSplitterWnd::OnMotion(wxMouseEvent& event) {
  // With no drag in progress, motion only picks the cursor for what lies under the point.
  if (m_dragRow < 0 && m_dragColumn < 0) {
    const int hit = HitTest(event.GetPosition());
    if (hit >= kHitIntersection) SetCursor(wxCursor(wxCURSOR_SIZING));
    else if (hit >= kHitColumnBar) SetCursor(wxCursor(wxCURSOR_SIZEWE));
    else if (hit >= kHitRowBar) SetCursor(wxCursor(wxCURSOR_SIZENS));
    else SetCursor(wxNullCursor);
    return;
  }
  // A motion with the left button up means the release was not seen, so the drag ends here.
  if (!event.LeftIsDown()) {
    EndDrag();
    return;
  }
  const SplitterGeometry geometry = Geometry();
  if (m_dragColumn >= 0) {
    // The bar's new position is the pointer less the grab offset; the geometry turns it into the
    // size the track before the bar needs, and RecalcLayout applies it.
    m_columns[static_cast<size_t>(m_dragColumn)].ideal =
        geometry.ColumnSizeForBarAt(m_dragColumn, event.GetX() - m_dragGrab.x);
  }
  if (m_dragRow >= 0) {
    m_rows[static_cast<size_t>(m_dragRow)].ideal = geometry.RowSizeForBarAt(m_dragRow, event.GetY() - m_dragGrab.y);
  }
  RecalcLayout();
}

void CFlatSplitterWnd::OnLeftUp(wxMouseEvent&) { EndDrag(); }

void CFlatSplitterWnd::EndDrag() {
  // With both indices at -1, OnMotion and the leave handler treat the mouse as free again.
  m_dragRow = m_dragColumn = -1;
  if (HasCapture()) ReleaseMouse();
}
