// The rows' window of the owner-drawn list: it paints through the list and
// hands it the scrolling, the mouse and the keys. Made and used by the list
// alone. UI thread only.
#pragma once

#include <wx/window.h>

#include "View/CustomListCtrl.h"

class CCustomListCtrl::Body : public wxWindow {
 public:
  explicit Body(CCustomListCtrl* owner);

  bool AcceptsFocus() const override { return true; }

 private:
  void OnScroll(wxScrollWinEvent& e);
  void OnWheel(wxMouseEvent& e);
  void OnLeftDown(wxMouseEvent& e);
  void OnLeftUp(wxMouseEvent& e);
  void OnMotion(wxMouseEvent& e);
  void OnLeftDClick(wxMouseEvent& e);
  void OnRightDown(wxMouseEvent& e);
  void OnKeyDown(wxKeyEvent& e);

  CCustomListCtrl* m_owner;
  long m_dragRow = -1;  // the row a drag would carry; -1 once it started or the button is up
  wxPoint m_dragStart;
  int m_wheelRest = 0;  // wheel rotation short of a whole notch
};
