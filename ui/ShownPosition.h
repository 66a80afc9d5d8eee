// Where a top-level window is on the screen. wxGTK keeps a window's size
// from the toolkit's layout, which follows the window manager's moves and
// resizes only a frame later, and its position from its own guess of the
// frame's size; and it realises a frame on its first show before the
// position set for it applies.
// UI thread only.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace hdx {

// Moves `window`, shown but not mapped yet, to the position it was given,
// so that the window manager maps it there. Nothing once it is mapped: a
// window mapped at once was created at its position.
void KeepShownPosition(wxTopLevelWindow* window);

// The outer rectangle `window` has on the screen now, frame included. Its
// own GetRect() until it is mapped; after, the window manager's frame as the
// X server has it, even when the toolkit has not laid the window out at that
// size yet (a window closed just after it appeared would otherwise keep the
// size it was mapped at on its way to the one it was given).
wxRect ShownRect(const wxTopLevelWindow* window);

// Follows the rectangle `window` (which must outlive it) has on the screen,
// frame included, while it is neither maximised, minimised nor full screen:
// the one a window manager gives back on a restore. Each move or resize the
// window manager tells counts with the place and size it tells, not the
// X server's of the moment: those may already be the maximised ones when the
// window hears of a move made just before the maximise.
class NormalRect {
 public:
  explicit NormalRect(wxTopLevelWindow* window);
  ~NormalRect();
  NormalRect(const NormalRect&) = delete;
  NormalRect& operator=(const NormalRect&) = delete;

  // Follows nothing until the window is next restored from maximised: a
  // window started maximised passes through sizes of its own on its way.
  void WaitForRestore() { m_waiting = true; }
  // The last rectangle seen; empty when none was.
  const wxRect& Rect() const { return m_rect; }

 private:
  friend struct NormalRectSignals;
  void OnConfigure(const wxRect& told, bool toldByManager);

  wxTopLevelWindow* m_window;
  wxRect m_rect;
  wxRect m_inside;  // the window's own, without the frame
  // The frame around the window in the normal state (its left and top
  // widths as the place, the widths added as the size), once seen.
  wxRect m_frame;
  bool m_frameSeen = false;
  bool m_waiting = false;
};

}  // namespace hdx
