// A real window manager (openbox) on the test's X display for one case:
// started in a process group of its own under a kill timeout, and taken
// down with that group whatever happens. Windows mapped meanwhile are
// framed, stacked and focused by it as on a desktop.
#pragma once

#include <sys/types.h>

#include <string>

struct _XDisplay;  // Xlib's Display, whose header would leak its macros

namespace guitest {

class WindowManager {
 public:
  WindowManager();  // its own connection to $DISPLAY
  ~WindowManager();  // stops the manager
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Starts the manager with its settings and log in `folder` and waits
  // until it has taken the screen. False, with the reason, when it is not
  // installed, another manager holds the screen, or it never took it.
  bool Start(const std::string& folder, std::string* why);
  // Ends the manager and waits until the screen has none; nothing when
  // none was started.
  void Stop();

 private:
  bool ScreenIsManaged() const;

  _XDisplay* m_display = nullptr;
  pid_t m_group = -1;  // the kill timeout's process, leader of the group
};

}  // namespace guitest
