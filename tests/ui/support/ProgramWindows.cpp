/*
 * Inspects and drives the top-level windows of any process through the X server, over its own
 * display connection. It finds a process's window by _NET_WM_PID and title, reads window-manager
 * state and geometry, and sends the EWMH client messages that a pager or task bar sends to
 * activate, maximise or close a window. Lookups go through two property readers that free what
 * Xlib returns. Calls that may touch windows already gone run under IgnoreErrors, and requests are
 * flushed with XSync so the server has acted on them before the call returns.
 */
#include "ui/support/ProgramWindows.h"

#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "support/deadline.h"
#include "ui/support/GuiTest.h"

// Last: Xlib's macros (None, Bool, Status) break headers read after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest {
namespace {

// Windows may go between listing them and asking about them: an error
// about one must not end the test (the toolkit's handler would).
class IgnoreErrors {
 public:
  // Syncing here, and again on destruction, keeps the ignored errors to the requests made while
  // this object lives; errors from earlier requests still reach the previous handler.
  explicit IgnoreErrors(Display* display) : m_display(display) {
    XSync(m_display, False);
    // The lambda captures nothing, so it converts to the function pointer Xlib expects; returning
    // 0 lets the program carry on.
    m_previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~IgnoreErrors() {
    XSync(m_display, False);
    XSetErrorHandler(m_previous);
  }
  IgnoreErrors(const IgnoreErrors&) = delete;
  IgnoreErrors& operator=(const IgnoreErrors&) = delete;

 private:
  Display* m_display;
  XErrorHandler m_previous = nullptr;
};

// A property of 32-bit items (windows, atoms); empty when it is not there.
std::vector<unsigned long> Items(Display* display, Window window, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(display, name, False);
  std::vector<unsigned long> items;
  // The length is counted in 32-bit units, so at most 4096 items are read.
  if (XGetWindowProperty(display, window, atom, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    // Xlib hands 32-bit items back as an array of C longs, so they are read as unsigned long even
    // where long is 64 bits wide.
    const auto* values = reinterpret_cast<unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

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
  // 8-bit data becomes text of count bytes and 32-bit data becomes its first item in decimal,
  // which is how a pid gets compared as a string; any other format gives empty.
  if (format == 8) value.assign(reinterpret_cast<char*>(data), count);
  if (format == 32 && count > 0) value = std::to_string(*reinterpret_cast<unsigned long*>(data));
  XFree(data);
  return value;
}

}  // namespace

// A failed open leaves m_display null; the queries that check it then answer with empty, zero or
// false.
ProgramWindows::ProgramWindows() : m_display(XOpenDisplay(nullptr)) {}

ProgramWindows::~ProgramWindows() {
  if (m_display) XCloseDisplay(m_display);
}

std::string ProgramWindows::Title(unsigned long window) const {
  // Read as UTF8_STRING, the type EWMH gives _NET_WM_NAME.
  return Property(m_display, window, "_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False));
}

unsigned long ProgramWindows::Find(pid_t pid, const std::string& title) const {
  if (!m_display) return 0;
  IgnoreErrors errors(m_display);
  const Window rootWindow = DefaultRootWindow(m_display);
  // Without a window manager the windows are the root's children; with one,
  // its clients, each inside a frame of its own.
  std::vector<unsigned long> windows = Items(m_display, rootWindow, "_NET_CLIENT_LIST", XA_WINDOW);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // The root's children are appended after the client list, so a window listed in both places is
  // checked twice, with the client list's entry met first.
  if (XQueryTree(m_display, rootWindow, &root, &parent, &children, &count)) windows.insert(windows.end(), children, children + count);
  if (children) XFree(children);
  for (const unsigned long window : windows) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable) continue;
    if (Property(m_display, window, "_NET_WM_PID", XA_CARDINAL) != std::to_string(pid)) continue;
    // The title only has to contain `title`; the first window matching both pid and title is
    // returned, and 0 when none does.
    if (Title(window).find(title) != std::string::npos) return window;
  }
  return 0;
}

unsigned long ProgramWindows::FindClient(pid_t pid, const std::string& title) const {
  if (!m_display) return 0;
  IgnoreErrors errors(m_display);
  // Unlike Find, this searches only the window manager's client list and does not check the
  // mapping state.
  for (const unsigned long window : Items(m_display, DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
    if (Property(m_display, window, "_NET_WM_PID", XA_CARDINAL) != std::to_string(pid)) continue;
    if (Title(window).find(title) != std::string::npos) return window;
  }
  return 0;
}

std::vector<unsigned long> ProgramWindows::Stacking() const {
  if (!m_display) return {};
  // The windows come in bottom-to-top order, as EWMH defines this property; the list is empty
  // without a window manager that sets it.
  return Items(m_display, DefaultRootWindow(m_display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

unsigned long ProgramWindows::ActiveWindow() const {
  if (!m_display) return 0;
  const std::vector<unsigned long> active =
      Items(m_display, DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.empty() ? 0 : active.front();
}

bool ProgramWindows::IsMinimised(unsigned long window) const {
  if (!m_display) return false;
  IgnoreErrors errors(m_display);
  const Atom hidden = XInternAtom(m_display, "_NET_WM_STATE_HIDDEN", False);
  for (const unsigned long state : Items(m_display, window, "_NET_WM_STATE", XA_ATOM))
    if (state == hidden) return true;
  return false;
}

bool ProgramWindows::IsMaximised(unsigned long window) const {
  if (!m_display) return false;
  IgnoreErrors errors(m_display);
  const Atom across = XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  const Atom down = XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  bool horizontal = false, vertical = false;
  for (const unsigned long state : Items(m_display, window, "_NET_WM_STATE", XA_ATOM)) {
    horizontal = horizontal || state == across;
    vertical = vertical || state == down;
  }
  // Both states must be set: a window maximised in one direction only does not count as maximised
  // here.
  return horizontal && vertical;
}

void ProgramWindows::SetMaximised(unsigned long window, bool maximised) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = maximised ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[2] = static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[3] = 2;  // asked by the user
  // Sent to the root with the substructure masks, so the window manager, not the window, receives
  // the request, as EWMH has clients do.
  XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  Sync();
}

wxRect ProgramWindows::FrameGeometry(unsigned long window) const {
  if (!m_display) return {};
  IgnoreErrors errors(m_display);
  const std::vector<unsigned long> extents = Items(m_display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (extents.size() != 4) return {};
  const auto [left, right, top, bottom] = std::tuple(extents[0], extents[1], extents[2], extents[3]);
  const wxRect client = Geometry(window);
  // Example: a client at (100, 50), 800 by 600, with extents left 2, right 2, top 30 and bottom 2
  // gives a frame at (98, 20), 804 by 632.
  return {client.x - static_cast<int>(left), client.y - static_cast<int>(top),
          client.width + static_cast<int>(left + right), client.height + static_cast<int>(top + bottom)};
}

void ProgramWindows::Activate(unsigned long window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // asked by the user, through a pager or task bar
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  Sync();
}

unsigned long ProgramWindows::Await(pid_t pid, const std::string& title, int seconds) const {
  const auto deadline = hdxtest::StepDeadline(std::chrono::seconds(seconds));
  // Each try also pumps this process's events, so a window of the test's own process can map while
  // it waits; the result is 0 once the deadline passes.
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
  // Translating the window's own origin (0, 0) to the root gives its position on the screen, frame
  // excluded.
  XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

void ProgramWindows::RequestClose(unsigned long window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // WM_DELETE_WINDOW inside a WM_PROTOCOLS message is what a window manager's close button sends;
  // the window's owner decides what to do with it.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask, the event goes to the client that created the window.
  XSendEvent(m_display, window, False, NoEventMask, &event);
  Sync();
}

wxImage ProgramWindows::Capture(const wxRect& rect) const {
  // The image is read from the root window, so `rect` is in screen coordinates and takes whatever
  // lies on top in that area.
  XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), rect.x, rect.y, static_cast<unsigned>(rect.width),
                            static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
  if (!image) return {};
  // Counts a mask's zero bits below its lowest set bit: 0xff0000 gives 16, so (pixel & mask) >> 16
  // brings that channel down to one byte.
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
