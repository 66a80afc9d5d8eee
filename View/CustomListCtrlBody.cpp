/*
 * Turns the body window's raw events into calls on the owning list: paints go to PaintBody,
 * resizes to the scrollbars, scroll events and wheel notches become a new top line or horizontal
 * offset worked out by the list's geometry, and mouse presses become clicks, check-box toggles,
 * drags, activations and right clicks. Keys go first to the owner as wxEVT_LIST_KEY_DOWN, then to
 * the check boxes, then to UserKey. The body keeps only a pending drag and leftover wheel
 * rotation; selection, focus and scroll position stay in the list.
 */
#include "View/CustomListCtrlBody.h"

#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <cstdlib>

namespace {

// THUMBTRACK, THUMBRELEASE and any other type fall to kThumb; the event's position is handed on
// with every kind.
hdx::ListScroll ToListScroll(wxEventType type) {
  if (type == wxEVT_SCROLLWIN_TOP) return hdx::ListScroll::kTop;
  if (type == wxEVT_SCROLLWIN_BOTTOM) return hdx::ListScroll::kBottom;
  if (type == wxEVT_SCROLLWIN_LINEUP) return hdx::ListScroll::kLineUp;
  if (type == wxEVT_SCROLLWIN_LINEDOWN) return hdx::ListScroll::kLineDown;
  if (type == wxEVT_SCROLLWIN_PAGEUP) return hdx::ListScroll::kPageUp;
  if (type == wxEVT_SCROLLWIN_PAGEDOWN) return hdx::ListScroll::kPageDown;
  return hdx::ListScroll::kThumb;
}

// Both cases of A map to kLetterA; any key without a case here becomes kOther.
hdx::ListKey ToListKey(int code) {
  switch (code) {
    case WXK_UP: return hdx::ListKey::kUp;
    case WXK_DOWN: return hdx::ListKey::kDown;
    case WXK_PAGEUP: return hdx::ListKey::kPageUp;
    case WXK_PAGEDOWN: return hdx::ListKey::kPageDown;
    case WXK_HOME: return hdx::ListKey::kHome;
    case WXK_END: return hdx::ListKey::kEnd;
    case WXK_LEFT: return hdx::ListKey::kLeft;
    case WXK_RIGHT: return hdx::ListKey::kRight;
    case WXK_SPACE: return hdx::ListKey::kSpace;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return hdx::ListKey::kEnter;
    case 'A':
    case 'a': return hdx::ListKey::kLetterA;
    default: return hdx::ListKey::kOther;
  }
}

}  // namespace

CCustomListCtrl::Body::Body(CCustomListCtrl* owner)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxVSCROLL | wxHSCROLL | wxWANTS_CHARS | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      m_owner(owner) {
  // The paint handler draws the whole body, so nothing is erased beforehand.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    m_owner->PaintBody(dc);
  });
  // A new size changes how many rows fit, so the scrollbars are recomputed before the repaint.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    m_owner->UpdateScrollbars();
    Refresh();
    e.Skip();
  });
  // How rows are drawn can depend on where the focus is, so gaining and losing it both repaint.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    Refresh();
    e.Skip();
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    Refresh();
    e.Skip();
  });
  Bind(wxEVT_SCROLLWIN_TOP, &Body::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_BOTTOM, &Body::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEUP, &Body::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEDOWN, &Body::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEUP, &Body::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEDOWN, &Body::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_THUMBTRACK, &Body::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &Body::OnScroll, this);
  Bind(wxEVT_MOUSEWHEEL, &Body::OnWheel, this);
  Bind(wxEVT_LEFT_DOWN, &Body::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &Body::OnLeftUp, this);
  Bind(wxEVT_LEFT_DCLICK, &Body::OnLeftDClick, this);
  Bind(wxEVT_RIGHT_DOWN, &Body::OnRightDown, this);
  Bind(wxEVT_MOTION, &Body::OnMotion, this);
  Bind(wxEVT_KEY_DOWN, &Body::OnKeyDown, this);
}

void CCustomListCtrl::Body::OnScroll(wxScrollWinEvent& e) {
  const hdx::ListScroll scroll = ToListScroll(e.GetEventType());
  const hdx::ListGeometry geometry = m_owner->Geometry();
  // Both results come from the geometry taken just now, so they reflect the current count, size
  // and mode.
  if (e.GetOrientation() == wxVERTICAL) m_owner->SetTopLine(geometry.ScrolledTopLine(scroll, e.GetPosition()));
  else m_owner->SetScrollX(geometry.ScrolledX(scroll, e.GetPosition()));
}

void CCustomListCtrl::Body::OnWheel(wxMouseEvent& e) {
  // A zero or negative delta would break the division below.
  if (e.GetWheelDelta() <= 0) return;
  // With a delta of 120, rotations of 50 then 80 give a rest of 130, one notch, and 10 carried
  // over; -50 alone gives no notch, since the division truncates toward zero.
  m_wheelRest += e.GetWheelRotation();
  const int notches = m_wheelRest / e.GetWheelDelta();
  m_wheelRest -= notches * e.GetWheelDelta();
  if (notches == 0) return;
  if (e.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
    m_owner->SetScrollX(m_owner->m_scrollX + notches * hdx::kListHorizontalStep);
  } else {
    // A positive rotation lowers the top line; report mode moves the system's lines per action per
    // notch, thumbnail mode one line of cells.
    const int perNotch = m_owner->m_mode == ListViewMode::Report ? e.GetLinesPerAction() : 1;
    m_owner->SetTopLine(m_owner->m_topLine - notches * perNotch);
  }
}

void CCustomListCtrl::Body::OnLeftDown(wxMouseEvent& e) {
  // Focus is taken first so the keys after the click reach OnKeyDown.
  SetFocus();
  const long row = m_owner->HitTest(e.GetPosition());
  // A box hit is toggled and the click still goes on to the selection; a row of -1 is passed on
  // too.
  m_owner->ToggleCheckAt(e.GetPosition());
  m_owner->UserClick(row, e.ShiftDown(), e.ControlDown());
  // No capture: the press's own grab brings the drag's moves here until
  // the release, and a capture taken now would outlast a release already
  // made and take the next click, wherever it was.
  m_dragRow = row;
  m_dragStart = e.GetPosition();
}

void CCustomListCtrl::Body::OnLeftUp(wxMouseEvent& e) {
  m_dragRow = -1;
  e.Skip();
}

void CCustomListCtrl::Body::OnMotion(wxMouseEvent& e) {
  // A press outside every row stored -1, so it never starts a drag.
  if (m_dragRow < 0 || !e.LeftIsDown()) return;
  const wxPoint d = e.GetPosition() - m_dragStart;
  // Moves inside the system threshold on both axes start nothing: with thresholds of 4, a move of
  // (3, 2) waits.
  if (std::abs(d.x) < wxSystemSettings::GetMetric(wxSYS_DRAG_X, this) &&
      std::abs(d.y) < wxSystemSettings::GetMetric(wxSYS_DRAG_Y, this))
    return;
  const long row = m_dragRow;
  // Cleared before sending, so one press sends at most one BEGIN_DRAG.
  m_dragRow = -1;
  // Adding the body's position turns the press point into the list's coordinates.
  m_owner->SendListEvent(wxEVT_LIST_BEGIN_DRAG, row, -1, m_dragStart + GetPosition());
}

void CCustomListCtrl::Body::OnLeftDClick(wxMouseEvent& e) {
  const long row = m_owner->HitTest(e.GetPosition());
  if (row >= 0) m_owner->SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, row);
}

void CCustomListCtrl::Body::OnRightDown(wxMouseEvent& e) {
  SetFocus();
  // Also passes -1 for a press below the rows, with the point in the list's coordinates.
  m_owner->UserRightClick(m_owner->HitTest(e.GetPosition()), e.GetPosition() + GetPosition());
}

void CCustomListCtrl::Body::OnKeyDown(wxKeyEvent& e) {
  CCustomListCtrl& list = *m_owner;
  {
    wxListEvent key(wxEVT_LIST_KEY_DOWN, list.GetId());
    key.SetEventObject(&list);
    key.SetKeyCode(e.GetKeyCode());
    key.SetIndex(list.GetFocusedItem());
    key.SetExtraLong(e.GetModifiers());
    list.GetEventHandler()->ProcessEvent(key);
    // A veto means the owner handled the key; neither check boxes nor navigation see it.
    if (!key.IsAllowed()) return;
  }
  if (e.GetKeyCode() == WXK_SPACE && list.HasCheckBoxes() && list.GetFocusedItem() >= 0) {
    list.ToggleCheck(list.GetFocusedItem());
    return;
  }
  // Skipped keys go on to wx's default handling.
  if (!list.UserKey(ToListKey(e.GetKeyCode()), e.ShiftDown(), e.ControlDown())) e.Skip();
}
