/*
 * Sends fake pointer motion, button and key input through a connection of its own that has the
 * XTest extension. Each input method ends with XSync, so the server has taken the input before the
 * method returns, and each does nothing when no usable connection was opened.
 */
#include "ui/support/XTestInput.h"

// Last: Xlib's macros (None, Bool, Status) break headers read after it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace guitest {

XTestInput::XTestInput() : m_display(XOpenDisplay(nullptr)) {
  if (!m_display) return;
  int event = 0, error = 0, major = 0, minor = 0;
  // Without XTest the connection is closed and set to null, so IsOpen answers false and every
  // method returns at once.
  if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
    XCloseDisplay(m_display);
    m_display = nullptr;
  }
}

XTestInput::~XTestInput() {
  if (m_display) XCloseDisplay(m_display);
}

void XTestInput::Wheel(const wxPoint& screenPoint, WheelNotch notch, bool shift) const {
  if (!m_display) return;
  const KeyCode shiftKey = XKeysymToKeycode(m_display, XK_Shift_L);
  // The pointer moves first so that the notch goes to the window under `screenPoint`.
  XTestFakeMotionEvent(m_display, DefaultScreen(m_display), screenPoint.x, screenPoint.y, CurrentTime);
  if (shift) XTestFakeKeyEvent(m_display, shiftKey, True, CurrentTime);
  const auto button = static_cast<unsigned int>(notch);
  // One press and release of the notch's button, 4 to 7 as WheelNotch numbers them, turns the
  // wheel one notch.
  XTestFakeButtonEvent(m_display, button, True, CurrentTime);
  XTestFakeButtonEvent(m_display, button, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(m_display, shiftKey, False, CurrentTime);
  XSync(m_display, False);
}

void XTestInput::Press(const wxPoint& screenPoint) const {
  if (!m_display) return;
  XTestFakeMotionEvent(m_display, DefaultScreen(m_display), screenPoint.x, screenPoint.y, CurrentTime);
  // Only the press: the drag ends with Release, at wherever MoveTo last put the pointer.
  XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
  XSync(m_display, False);
}

void XTestInput::MoveTo(const wxPoint& screenPoint) const {
  if (!m_display) return;
  XTestFakeMotionEvent(m_display, DefaultScreen(m_display), screenPoint.x, screenPoint.y, CurrentTime);
  XSync(m_display, False);
}

void XTestInput::Release() const {
  if (!m_display) return;
  XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
  XSync(m_display, False);
}

bool XTestInput::PointerIsGrabbed() const {
  if (!m_display) return false;
  // Tries to grab the pointer on the root window. AlreadyGrabbed means another client holds it. A
  // successful grab is released at once, and the XSync makes sure the server has handled that
  // release.
  const int grabbed = XGrabPointer(m_display, DefaultRootWindow(m_display), False, 0, GrabModeAsync, GrabModeAsync,
                                   0, 0, CurrentTime);
  if (grabbed == GrabSuccess) XUngrabPointer(m_display, CurrentTime);
  XSync(m_display, False);
  return grabbed == AlreadyGrabbed;
}

}  // namespace guitest
