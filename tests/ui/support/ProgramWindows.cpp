#include "ui/support/ProgramWindows.h"

#include <chrono>
#include <thread>
#include <vector>

#include "ui/support/GuiTest.h"

// Last: Xlib's macros (None, Bool, Status) break headers read after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest {
namespace {

std::string Property(Display* display, Window window, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(display, name, False);
  if (XGetWindowProperty(display, window, atom, 0, 1024, False, type, &actual, &format, &count, &after, &data) !=
          Success ||
      !data)
    return {};
  std::string value;
  if (format == 8) value.assign(reinterpret_cast<char*>(data), count);
  if (format == 32 && count > 0) value = std::to_string(*reinterpret_cast<unsigned long*>(data));
  XFree(data);
  return value;
}

}  // namespace

ProgramWindows::ProgramWindows() : m_display(XOpenDisplay(nullptr)) {}

ProgramWindows::~ProgramWindows() {
  if (m_display) XCloseDisplay(m_display);
}

std::string ProgramWindows::Title(unsigned long window) const {
  return Property(m_display, window, "_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False));
}

unsigned long ProgramWindows::Find(pid_t pid, const std::string& title) const {
  if (!m_display) return 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (Property(m_display, children[i], "_NET_WM_PID", XA_CARDINAL) != std::to_string(pid)) continue;
    if (Title(children[i]).find(title) != std::string::npos) found = children[i];
  }
  if (children) XFree(children);
  return found;
}

unsigned long ProgramWindows::Await(pid_t pid, const std::string& title, int seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const unsigned long window = Find(pid, title)) return window;
    Pump(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

void ProgramWindows::Focus(unsigned long window) const {
  XRaiseWindow(m_display, window);
  XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
  Sync();
}

void ProgramWindows::MoveResize(unsigned long window, const wxRect& rect) const {
  XMoveResizeWindow(m_display, window, rect.x, rect.y, static_cast<unsigned>(rect.width),
                    static_cast<unsigned>(rect.height));
  Sync();
}

wxRect ProgramWindows::Geometry(unsigned long window) const {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(m_display, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

void ProgramWindows::RequestClose(unsigned long window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(m_display, window, False, NoEventMask, &event);
  Sync();
}

wxImage ProgramWindows::Capture(const wxRect& rect) const {
  XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), rect.x, rect.y, static_cast<unsigned>(rect.width),
                            static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
  if (!image) return {};
  const auto shift = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++s;
    }
    return s;
  };
  const int red = shift(image->red_mask), green = shift(image->green_mask), blue = shift(image->blue_mask);
  wxImage out(rect.width, rect.height);
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      out.SetRGB(x, y, static_cast<unsigned char>((pixel & image->red_mask) >> red),
                 static_cast<unsigned char>((pixel & image->green_mask) >> green),
                 static_cast<unsigned char>((pixel & image->blue_mask) >> blue));
    }
  }
  XDestroyImage(image);
  return out;
}

void ProgramWindows::Sync() const {
  if (m_display) XSync(m_display, False);
}

}  // namespace guitest
