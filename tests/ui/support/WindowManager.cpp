#include "ui/support/WindowManager.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "support/deadline.h"
#include "support/temp_dir.h"
#include "ui/support/GuiTest.h"
#include "ui/support/SpawnLogged.h"

// Last: Xlib's macros (None, Bool, Status) break headers read after it.
#include <X11/Xlib.h>

extern char** environ;

namespace guitest {
namespace {

// Far longer than any case runs: only a test process that died leaves the
// manager to it.
constexpr char kKillAfterSeconds[] = "900";
constexpr int kStartSeconds = 120;
constexpr int kStopSeconds = 30;

bool Installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t from = 0;
  while (from <= folders.size()) {
    const size_t to = std::min(folders.find(':', from), folders.size());
    const std::string file = folders.substr(from, to - from) + "/" + program;
    if (access(file.c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

// Waits for `done` while handling this process's events; false when
// `seconds` passed first.
template <class Done>
bool Await(Done done, int seconds) {
  const auto deadline = hdxtest::StepDeadline(std::chrono::seconds(seconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump(1);
  }
  return true;
}

}  // namespace

WindowManager::WindowManager() : m_display(XOpenDisplay(nullptr)) {}

WindowManager::~WindowManager() {
  Stop();
  if (m_display) XCloseDisplay(m_display);
}

// A manager holds the screen's selection (ICCCM); the server lets it go
// when the manager's connection ends.
bool WindowManager::ScreenIsManaged() const {
  const std::string name = "WM_S" + std::to_string(DefaultScreen(m_display));
  return XGetSelectionOwner(m_display, XInternAtom(m_display, name.c_str(), False)) != 0;
}

bool WindowManager::Start(const std::string& folder, std::string* why) {
  if (!m_display) {
    *why = "no X display";
    return false;
  }
  if (!Installed("openbox")) {
    *why = "openbox is not installed";
    return false;
  }
  if (ScreenIsManaged()) {
    *why = "another window manager holds the screen";
    return false;
  }
  mkdir(folder.c_str(), 0700);
  // The manager's own settings folder: its defaults, whatever the user has.
  std::vector<std::string> env = {"XDG_CONFIG_HOME=" + folder, "XDG_CACHE_HOME=" + folder};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("XDG_CACHE_HOME=", 0) != 0) env.push_back(entry);
  }
  const std::string log = folder + "/openbox.log";
  const pid_t pid = SpawnLogged({"timeout", "-s", "KILL", kKillAfterSeconds, "openbox", "--sm-disable"}, env, log, true);
  if (pid < 0) {
    *why = "openbox could not be started";
    return false;
  }
  m_group = pid;
  bool ended = false;
  const bool managed = Await(
      [&] {
        ended = waitpid(m_group, nullptr, WNOHANG) == m_group;
        return ended || ScreenIsManaged();
      },
      kStartSeconds);
  if (managed && !ended) return true;
  if (ended) m_group = -1;
  Stop();
  *why = "openbox did not take the screen: " + hdxtest::ReadAll(log);
  return false;
}

void WindowManager::Stop() {
  if (m_group > 0) {
    // The whole group: the timeout and the manager under it.
    kill(-m_group, SIGTERM);
    if (!Await([&] { return waitpid(m_group, nullptr, WNOHANG) == m_group; }, kStopSeconds)) {
      kill(-m_group, SIGKILL);
      waitpid(m_group, nullptr, 0);
    }
    m_group = -1;
  }
  // The next case finds a screen without a manager.
  if (m_display) Await([&] { return !ScreenIsManaged(); }, kStopSeconds);
}

}  // namespace guitest
