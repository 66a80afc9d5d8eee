// Input the X server takes for a device's own: XTest presses and releases,
// for what wxUIActionSimulator cannot send (the wheel's buttons, a drag on
// another process's window or its manager's frame). The toolkit or the
// window manager hears them as from the mouse, through its event loop.
#pragma once

#include <wx/gdicmn.h>

struct _XDisplay;  // Xlib's Display, whose header would leak its macros

namespace guitest {

// The X buttons of the wheel's notches.
enum class WheelNotch { kUp = 4, kDown = 5, kLeft = 6, kRight = 7 };

class XTestInput {
 public:
  XTestInput();  // its own connection to $DISPLAY
  ~XTestInput();
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;

  // False when there is no display or it lacks XTest.
  bool IsOpen() const { return m_display != nullptr; }

  // Moves the pointer to `screenPoint` and turns the wheel one notch,
  // with Shift held when `shift`.
  void Wheel(const wxPoint& screenPoint, WheelNotch notch, bool shift = false) const;
  // The left button's drag, a step at a time: pressed at `screenPoint`,
  // the pointer moved, the button released where the pointer is.
  void Press(const wxPoint& screenPoint) const;
  void MoveTo(const wxPoint& screenPoint) const;
  void Release() const;
  // Whether a client (a window manager amid a move) holds the pointer.
  bool PointerIsGrabbed() const;

 private:
  _XDisplay* m_display = nullptr;
};

}  // namespace guitest
