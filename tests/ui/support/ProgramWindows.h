// Another process's windows on the test's X display, as a window manager
// sees them: found by process and title, focused, moved, and asked to
// close. Keys are typed with wxUIActionSimulator once a window has the
// focus. UI thread only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

struct _XDisplay;  // Xlib's Display, whose header would leak its macros

namespace guitest {

class ProgramWindows {
 public:
  ProgramWindows();  // its own connection to $DISPLAY
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  bool IsOpen() const { return m_display != nullptr; }

  // The mapped top-level window of process `pid` whose title holds
  // `title`; 0 when there is none now. With a window manager, one of its
  // clients.
  unsigned long Find(pid_t pid, const std::string& title) const;
  // A client of the window manager (mapped or minimised) of process `pid`
  // whose title holds `title`; 0 when there is none now.
  unsigned long FindClient(pid_t pid, const std::string& title) const;
  // Waits (handling this process's events meanwhile) until Find answers,
  // at most `seconds`; 0 when it never did.
  unsigned long Await(pid_t pid, const std::string& title, int seconds = 60) const;
  std::string Title(unsigned long window) const;

  // Raises the window and gives it the keyboard focus.
  void Focus(unsigned long window) const;
  void MoveResize(unsigned long window, const wxRect& rect) const;
  wxRect Geometry(unsigned long window) const;  // in root coordinates
  // What a window manager sends when the user clicks the close box.
  void RequestClose(unsigned long window) const;

  // What the window manager says: its clients from the bottom of the stack
  // to the top, the one with the focus (0 for none), whether a client is
  // minimised. Empty and 0 without a manager.
  std::vector<unsigned long> Stacking() const;
  unsigned long ActiveWindow() const;
  bool IsMinimised(unsigned long window) const;
  bool IsMaximised(unsigned long window) const;
  // Asks the window manager to maximise a client or to restore it from
  // maximised, as its title bar's button or a double-click there does.
  void SetMaximised(unsigned long window, bool maximised) const;
  // A client with the frame its manager put around it (_NET_FRAME_EXTENTS),
  // in root coordinates: the rectangle a program's placement is about.
  wxRect FrameGeometry(unsigned long window) const;
  // Asks the window manager to restore and focus a client, as a click on
  // its task bar entry does.
  void Activate(unsigned long window) const;
  // What the screen shows in `rect`, other processes' windows and menus
  // included.
  wxImage Capture(const wxRect& rect) const;
  // Waits until the server has handled everything sent so far.
  void Sync() const;

 private:
  _XDisplay* m_display = nullptr;
};

}  // namespace guitest
