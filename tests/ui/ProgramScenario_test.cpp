// The real program as a user meets it on this display: started from a
// program folder of its own with new home folders, the first-start question
// answered, a document from the command line, the quick search, closed and
// started again. The test plays the window manager (focus, move, close box)
// and the keyboard and the pointer (XTest); what the program did is read
// from the settings file it leaves.
#include <wx/uiaction.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Main/IniFile.h"
#include "Main/Options.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "platform/codepage.h"
#include "platform/utf16.h"
#include "support/deadline.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "ui/support/GuiTest.h"
#include "ui/support/ProgramWindows.h"
#include "ui/support/SpawnLogged.h"
#include "ui/support/WindowManager.h"
#include "ui/support/XTestInput.h"
#include "util/DigestUtil.h"

extern char** environ;

namespace {

class ProgramScenario : public testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    for (const char* sub : {"program", "home", "config", "data", "tmp", "tree/photos"})
      fs::create_directories(m_root.File(sub));
    // The settings search begins in the program folder: the program runs
    // from a folder of its own, with its help page beside it.
    fs::copy_file(HDX_PROGRAM_PATH, m_root.File("program/Harrowdex"));
    std::error_code ec;
    fs::copy_file(HDX_HELP_PAGE_PATH, m_root.File("program/Harrowdex.html"), ec);
    m_root.Write("tree/photos/IMG_0001.jpg", std::string(1000, 'a'));
    m_root.Write("tree/notes.txt", "notes");
    m_document = m_root.File("holiday.hdxc");
    const hdxtest::ProgramRun scan = hdxtest::RunProgram({HDX_SCAN_TOOL_PATH, m_document, m_root.File("tree")});
    ASSERT_EQ(0, scan.exitCode) << scan.out << scan.err;
  }

  void TearDown() override {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  // Starts the program with the new home folders and a temporary folder
  // of its own, in a mount namespace of its own where root can make one:
  // a volume mounted elsewhere on the machine would have its offer open
  // over the case's windows. Through `launcher` (a program that ends by
  // running its arguments in its own place) when one is given.
  void Start(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher = {}) {
    std::vector<std::string> env = {"HOME=" + m_root.File("home"), "XDG_CONFIG_HOME=" + m_root.File("config"),
                                    "XDG_DATA_HOME=" + m_root.File("data"), "TMPDIR=" + m_root.File("tmp"),
                                    "GDK_BACKEND=x11"};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name == "ASAN_OPTIONS") {
        // A whole program's exit leaves what the toolkit's theme and display
        // code keep beyond the suppressions the test programs need; the
        // leak check of our code is the in-process tests'.
        env.push_back(entry + ":detect_leaks=0");
      } else if (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" && name != "TMPDIR" &&
                 name != "GDK_BACKEND") {
        env.push_back(entry);
      }
    }
    std::vector<std::string> argv;
    if (geteuid() == 0 && access(kUnshare, X_OK) == 0) argv = {kUnshare, "--mount", "--propagation", "private"};
    argv.insert(argv.end(), launcher.begin(), launcher.end());
    argv.push_back(m_root.File("program/Harrowdex"));
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_pid = guitest::SpawnLogged(argv, env, m_root.File("program.log"), false);
    ASSERT_GT(m_pid, 0);
  }

  // Closes the main window as its close box does and waits for the program
  // to end; the close is asked again while the window stays (a start still
  // opening the recent document holds it back). False when it did not end
  // in time.
  bool CloseAndAwaitExit(unsigned long window, int seconds = 60) {
    const auto deadline = hdxtest::StepDeadline(std::chrono::seconds(seconds));
    auto nextClose = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::chrono::steady_clock::now() >= nextClose && m_windows.Find(m_pid, "Harrowdex") == window) {
        m_windows.RequestClose(window);
        nextClose = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      }
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      guitest::Pump(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Waits for the program to end by itself: "exit N", "signal N", or
  // "running" when it had not ended in time.
  std::string AwaitEnd(int seconds = 60) {
    const auto deadline = hdxtest::StepDeadline(std::chrono::seconds(seconds));
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
        return "exit " + std::to_string(WEXITSTATUS(status));
      }
      guitest::Pump(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "running";
  }

  // The main window, once it names `document` ("無題" for a new one) and
  // the program has no other window open.
  unsigned long AwaitMainWindow(const std::string& document) {
    const std::string title = document + " - Harrowdex";
    const auto deadline = hdxtest::StepDeadline(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
      const unsigned long main = m_windows.Find(m_pid, "Harrowdex");
      if (main && m_windows.Title(main) == title) return main;
      guitest::Pump(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  // Settings where a first start puts them, every notice read: the
  // program starts straight into its main window.
  void WriteSettingsWithNoticesRead() {
    std::filesystem::create_directories(m_root.File("config/Fernquill/Harrowdex"));
    IniFile ini;
    for (const wchar_t* key : {L"1_6_0", L"1_6_1", L"1_7_0", L"1_8_0", L"1_8_1", L"1_9_0", L"1_9_1"})
      ini.WriteInt(L"Announce", key, 1);
    ASSERT_TRUE(ini.Save(platform::DecodeOsName(m_root.File("config/Fernquill/Harrowdex/Harrowdex.ini"))));
  }

  IniFile Settings() const {
    IniFile ini;
    EXPECT_EQ(IniLoadResult::kOk,
              ini.Load(platform::DecodeOsName(m_root.File("config/Fernquill/Harrowdex/Harrowdex.ini"))));
    return ini;
  }

  static constexpr char kUnshare[] = "/usr/bin/unshare";

  hdxtest::TempDir m_root;
  std::string m_document;
  guitest::ProgramWindows m_windows;
  wxUIActionSimulator m_keys;
  pid_t m_pid = -1;
};

TEST_F(ProgramScenario, FirstStartDocumentQuickSearchThenARestartKeepsTheLayout) {
  ASSERT_TRUE(m_windows.IsOpen());
  Start({m_document});

  // No settings anywhere: the first-start question. Closing it without OK
  // means the recommended place, the per-user configuration folder.
  const unsigned long question = m_windows.Await(m_pid, "初期設定 - Harrowdex");
  ASSERT_NE(0u, question) << hdxtest::ReadAll(m_root.File("program.log"));
  m_windows.Focus(question);
  m_keys.Char(WXK_ESCAPE);

  const unsigned long main = AwaitMainWindow("holiday.hdxc");
  ASSERT_NE(0u, main) << hdxtest::ReadAll(m_root.File("program.log"));
  m_windows.Focus(main);
  guitest::Pump(5);
  m_keys.Char(WXK_F6);        // to the navigator
  m_keys.Char('f', wxMOD_CONTROL);  // to the search bar
  m_keys.Text("img");
  m_keys.Char(WXK_RETURN);
  m_keys.Char('f', wxMOD_ALT);  // the file menu, for the picture
  guitest::Pump(5);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  guitest::SaveScreenshot(m_windows.Capture(m_windows.Geometry(main)), "main-window-menu");
  m_keys.Char(WXK_ESCAPE);
  // Moved as by a window manager; a size change reaches the window's own
  // idea of its size only on its next layout pass, so the size is left.
  const wxRect first = m_windows.Geometry(main);
  m_windows.MoveResize(main, wxRect(40, 30, first.width, first.height));
  ASSERT_TRUE(CloseAndAwaitExit(main)) << hdxtest::ReadAll(m_root.File("program.log"));

  const std::wstring settingsPath = platform::DecodeOsName(m_root.File("config/Fernquill/Harrowdex/Harrowdex.ini"));
  {
    IniFile ini = Settings();
    for (const char* key : {"1_6_0", "1_7_0", "1_9_1"}) EXPECT_EQ(1, ini.GetInt(L"Announce", platform::DecodeOsName(key), 0));
    EXPECT_EQ(platform::DecodeOsName(m_document), ini.GetString(L"Recent File List", L"File1", L""));
    EXPECT_EQ(L"img", ini.GetString(L"SearchMRUList", L"Str0", L""));
    EXPECT_EQ(40, ini.GetInt(L"General", L"FrameWindowX", -1));
    EXPECT_EQ(30, ini.GetInt(L"General", L"FrameWindowY", -1));
    EXPECT_EQ(first.width, ini.GetInt(L"General", L"FrameWindowW", -1));
    EXPECT_EQ(first.height, ini.GetInt(L"General", L"FrameWindowH", -1));
    EXPECT_EQ(0, ini.GetInt(L"LogPanel", L"Floating", -1));
    EXPECT_FALSE(ini.GetString(L"BarState", L"Layout", L"").empty());
    // As a larger window left them.
    ini.WriteInt(L"General", L"FrameWindowW", 1180);
    ini.WriteInt(L"General", L"FrameWindowH", 820);
    ASSERT_TRUE(ini.Save(settingsPath));
  }
  const wxRect placed(40, 30, 1180, 820);

  // The second start finds the settings: no question, the window where it
  // was, the recent document opened again and kept.
  Start({});
  const unsigned long again = AwaitMainWindow("holiday.hdxc");
  ASSERT_NE(0u, again) << hdxtest::ReadAll(m_root.File("program.log"));
  EXPECT_EQ(0u, m_windows.Find(m_pid, "初期設定"));
  guitest::Pump(5);
  EXPECT_EQ(placed, m_windows.Geometry(again));
  ASSERT_TRUE(CloseAndAwaitExit(again)) << hdxtest::ReadAll(m_root.File("program.log"));
  const IniFile after = Settings();
  EXPECT_EQ(platform::DecodeOsName(m_document), after.GetString(L"Recent File List", L"File1", L""));
  EXPECT_EQ(placed.width, after.GetInt(L"General", L"FrameWindowW", -1));
  EXPECT_EQ(L"img", after.GetString(L"SearchMRUList", L"Str0", L""));
}

// A document on the command line that cannot be read is told once, in
// the open's own words; the program then starts with a new document.
TEST_F(ProgramScenario, AnUnreadableDocumentIsToldOnce) {
  ASSERT_TRUE(m_windows.IsOpen());
  ASSERT_NO_FATAL_FAILURE(WriteSettingsWithNoticesRead());
  m_root.Write("broken.hdxc", std::string(4096, 'x'));
  Start({m_root.File("broken.hdxc")});

  const unsigned long told = m_windows.Await(m_pid, "exception");
  ASSERT_NE(0u, told) << hdxtest::ReadAll(m_root.File("program.log"));
  m_windows.Focus(told);
  guitest::Pump(3);
  m_keys.Char(WXK_RETURN);
  // Nothing else is told: the next window is the main one, on a new document.
  const auto deadline = hdxtest::StepDeadline(std::chrono::seconds(60));
  std::string next;
  while (next.empty() && std::chrono::steady_clock::now() < deadline) {
    if (const unsigned long window = m_windows.Find(m_pid, "Harrowdex")) next = m_windows.Title(window);
    guitest::Pump(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ("無題 - Harrowdex", next);
  const unsigned long main = AwaitMainWindow("無題");
  ASSERT_NE(0u, main) << hdxtest::ReadAll(m_root.File("program.log"));
  EXPECT_EQ(0u, m_windows.Find(m_pid, "exception"));
  ASSERT_TRUE(CloseAndAwaitExit(main)) << hdxtest::ReadAll(m_root.File("program.log"));
  EXPECT_EQ(std::string::npos, hdxtest::ReadAll(m_root.File("program.log")).find("ファイルを開けませんでした"));
}

// hdx-scan adds a catalog to the document the program has open; the
// program's Ctrl+S then asks in a real message box before it saves over
// that, and Enter, the default, keeps the tool's work.
TEST_F(ProgramScenario, ASaveOverADocumentAToolChangedAsksAndEnterKeepsTheToolsWork) {
  ASSERT_TRUE(m_windows.IsOpen());
  ASSERT_NO_FATAL_FAILURE(WriteSettingsWithNoticesRead());
  Start({m_document});
  const unsigned long main = AwaitMainWindow("holiday.hdxc");
  ASSERT_NE(0u, main) << hdxtest::ReadAll(m_root.File("program.log"));
  std::filesystem::create_directories(m_root.File("other"));
  m_root.Write("other/other.txt", "other");
  const hdxtest::ProgramRun scan = hdxtest::RunProgram({HDX_SCAN_TOOL_PATH, m_document, m_root.File("other")});
  ASSERT_EQ(0, scan.exitCode) << scan.err;
  const std::string theirs = hdxtest::ReadAll(m_document);

  m_windows.Focus(main);
  guitest::Pump(5);
  m_keys.Char('s', wxMOD_CONTROL);
  const unsigned long question = m_windows.Await(m_pid, "上書きの確認");
  ASSERT_NE(0u, question) << hdxtest::ReadAll(m_root.File("program.log"));
  m_windows.Focus(question);
  guitest::Pump(3);
  guitest::SaveScreenshot(m_windows.Capture(m_windows.Geometry(question)), "save-over-a-changed-document");
  m_keys.Char(WXK_RETURN);
  const auto deadline = hdxtest::StepDeadline(std::chrono::seconds(60));
  while (m_windows.Find(m_pid, "上書きの確認") && std::chrono::steady_clock::now() < deadline) {
    guitest::Pump(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(0u, m_windows.Find(m_pid, "上書きの確認"));
  EXPECT_EQ(theirs, hdxtest::ReadAll(m_document));
  ASSERT_TRUE(CloseAndAwaitExit(main)) << hdxtest::ReadAll(m_root.File("program.log"));
  EXPECT_EQ(theirs, hdxtest::ReadAll(m_document));
}

// The same program under a real window manager, which maps, stacks and
// focuses windows in its own time.
class ProgramUnderAWindowManager : public ProgramScenario {
 protected:
  void SetUp() override {
    ProgramScenario::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_windows.IsOpen());
    std::string why;
    if (!m_manager.Start(m_root.File("openbox"), &why)) GTEST_SKIP() << why;
  }

  void TearDown() override {
    ProgramScenario::TearDown();  // the program first, then its manager
    m_manager.Stop();
  }

  // Settings from an earlier version: found where the first start puts
  // them, every notice unread (no "1_x_y=1" lines under [Announce]).
  void WriteSettingsWithUnreadNotices(int32_t frameShow) {
    ASSERT_NO_FATAL_FAILURE(WriteSettings(wxRect(40, 30, 900, 700), frameShow, false));
  }

  void WriteSettings(const wxRect& frame, int32_t frameShow, bool noticesRead) {
    std::filesystem::create_directories(m_root.File("config/Fernquill/Harrowdex"));
    IniFile ini;
    ini.WriteInt(L"General", L"FrameWindowX", frame.x);
    ini.WriteInt(L"General", L"FrameWindowY", frame.y);
    ini.WriteInt(L"General", L"FrameWindowW", frame.width);
    ini.WriteInt(L"General", L"FrameWindowH", frame.height);
    ini.WriteInt(L"General", L"FrameWindowShow", frameShow);
    if (noticesRead)
      for (const wchar_t* key : {L"1_6_0", L"1_6_1", L"1_7_0", L"1_8_0", L"1_8_1", L"1_9_0", L"1_9_1"})
        ini.WriteInt(L"Announce", key, 1);
    ASSERT_TRUE(ini.Save(SettingsPath()));
  }

  wxRect StoredFrame() const {
    IniFile ini;
    EXPECT_EQ(IniLoadResult::kOk, ini.Load(SettingsPath()));
    return {ini.GetInt(L"General", L"FrameWindowX", -1), ini.GetInt(L"General", L"FrameWindowY", -1),
            ini.GetInt(L"General", L"FrameWindowW", -1), ini.GetInt(L"General", L"FrameWindowH", -1)};
  }

  // Waits until the main window is on the screen in its frame at `placed`;
  // the main window, or 0 when it never was (`seen` tells where it was).
  unsigned long AwaitMainFrameAt(const wxRect& placed, wxRect* seen) {
    unsigned long main = 0;
    guitest::PumpUntil(
        [&] {
          main = m_windows.Find(m_pid, "Harrowdex");
          *seen = main ? m_windows.FrameGeometry(main) : wxRect();
          return main && *seen == placed;
        },
        kSlowStartSeconds);
    return *seen == placed ? main : 0;
  }

  // Waits until the main window is on the screen maximised; it, or 0 when
  // it never was.
  unsigned long AwaitMaximised() {
    unsigned long main = 0;
    guitest::PumpUntil(
        [&] {
          main = m_windows.Find(m_pid, "Harrowdex");
          return main && m_windows.IsMaximised(main);
        },
        kSlowStartSeconds);
    return main && m_windows.IsMaximised(main) ? main : 0;
  }

  // Restores the maximised `main` as its title bar's button does and waits
  // until its frame is at `normal`; false when it never was (`seen` tells
  // where it was).
  bool RestoreTo(unsigned long main, const wxRect& normal, wxRect* seen) {
    m_windows.SetMaximised(main, false);
    return guitest::PumpUntil(
        [&] {
          *seen = m_windows.FrameGeometry(main);
          return !m_windows.IsMaximised(main) && *seen == normal;
        },
        kSlowStartSeconds);
  }

  // Drags with the left button from `from` towards `to`, as a hand on
  // `main`'s frame does, and answers where the window manager left the
  // frame. The manager starts a move or a resize from where the pointer is
  // once it sees the drag, so the pointer goes on a step at a time until
  // the frame follows, then to `to`; the drag is over when the manager has
  // let the pointer go and the frame stands at `expected`, which a busy
  // manager may reach only after the pointer is free.
  wxRect DragFrame(const guitest::XTestInput& pointer, unsigned long main, const wxPoint& from, const wxPoint& to,
                   const wxRect& expected) {
    const wxRect before = m_windows.FrameGeometry(main);
    pointer.Press(from);
    constexpr int kSteps = 20;
    for (int step = 1; step < kSteps && m_windows.FrameGeometry(main) == before; ++step) {
      pointer.MoveTo(from + (to - from) * step / kSteps);
      guitest::PumpUntil([&] { return m_windows.FrameGeometry(main) != before; }, 1);
    }
    pointer.MoveTo(to);
    pointer.Release();
    guitest::PumpUntil([&] { return !pointer.PointerIsGrabbed(); }, kSlowStartSeconds);
    guitest::PumpUntil([&] { return m_windows.FrameGeometry(main) == expected; }, kSlowStartSeconds);
    return m_windows.FrameGeometry(main);
  }

  int StoredShow() const {
    IniFile ini;
    EXPECT_EQ(IniLoadResult::kOk, ini.Load(SettingsPath()));
    return ini.GetInt(L"General", L"FrameWindowShow", -1);
  }

  static std::string Text(const wxRect& rect) {
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
  }

  std::wstring SettingsPath() const {
    return platform::DecodeOsName(m_root.File("config/Fernquill/Harrowdex/Harrowdex.ini"));
  }

  // What the manager shows: the stack from the bottom, and the focus.
  std::string Describe() const {
    std::string text = "stack (bottom first):";
    for (const unsigned long window : m_windows.Stacking()) text += " '" + m_windows.Title(window) + "'";
    text += "; focus: '" + m_windows.Title(m_windows.ActiveWindow()) + "'\n";
    return text + hdxtest::ReadAll(m_root.File("program.log"));
  }

  // Waits until the notices stand above the main window with the focus,
  // and answers with the main window and the notices; 0s when they never
  // did.
  std::pair<unsigned long, unsigned long> AwaitNoticesOnTop() {
    std::pair<unsigned long, unsigned long> found;
    guitest::PumpUntil(
        [&] {
          const unsigned long main = m_windows.FindClient(m_pid, "Harrowdex");
          const unsigned long notices = m_windows.FindClient(m_pid, "お知らせ");
          if (!main || !notices || m_windows.ActiveWindow() != notices) return false;
          const std::vector<unsigned long> stack = m_windows.Stacking();
          const auto at = [&](unsigned long window) { return std::find(stack.begin(), stack.end(), window); };
          if (at(main) == stack.end() || at(notices) < at(main)) return false;
          found = {main, notices};
          return true;
        },
        kSlowStartSeconds);
    return found;
  }

  // Enter on the notices (they have the keyboard) closes them; the main
  // window takes the focus back, and its close box ends the program.
  void DismissNoticesAndQuit(unsigned long main) {
    m_keys.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return !m_windows.FindClient(m_pid, "お知らせ") && m_windows.ActiveWindow() == main; },
        kSlowStartSeconds))
        << Describe();
    ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
    IniFile ini;
    ASSERT_EQ(IniLoadResult::kOk, ini.Load(SettingsPath()));
    for (const wchar_t* key : {L"1_6_0", L"1_7_0", L"1_8_1", L"1_9_1"}) EXPECT_EQ(1, ini.GetInt(L"Announce", key, 0));
  }

  // Waits until the window with the keyboard is the program's one titled
  // exactly `title`; that window, or 0 when it never came.
  unsigned long AwaitActive(const std::string& title) {
    unsigned long window = 0;
    guitest::PumpUntil(
        [&] {
          window = m_windows.ActiveWindow();
          return window && m_windows.Title(window) == title && m_windows.FindClient(m_pid, title) != 0;
        },
        kSlowStartSeconds);
    return window && m_windows.Title(window) == title ? window : 0;
  }

  // A start under the sanitizers on a busy machine takes long; the
  // deadline only stops a hang.
  static constexpr int kSlowStartSeconds = 180;
  guitest::WindowManager m_manager;
};

// The notices, modal and transient for the main window, open above it
// with the keyboard, not behind a window whose menus then do nothing.
TEST_F(ProgramUnderAWindowManager, UnreadNoticesOpenAboveTheMainWindowWithTheFocus) {
  ASSERT_NO_FATAL_FAILURE(WriteSettingsWithUnreadNotices(0));
  Start({});
  const auto [main, notices] = AwaitNoticesOnTop();
  ASSERT_NE(0u, notices) << Describe();
  guitest::Pump(20);  // for the picture: the dialog paints its text
  guitest::SaveScreenshot(m_windows.Capture(m_windows.Geometry(main).Union(m_windows.Geometry(notices))),
                          "notices-over-main-window");
  DismissNoticesAndQuit(main);
}

// Started minimised, the program keeps its notices (unread) until the user
// restores the window; then they open above it with the keyboard.
TEST_F(ProgramUnderAWindowManager, AMinimisedStartShowsTheNoticesWhenRestored) {
  constexpr int32_t kMinimised = 0x20000000;
  ASSERT_NO_FATAL_FAILURE(WriteSettingsWithUnreadNotices(kMinimised));
  Start({});
  unsigned long main = 0;
  ASSERT_TRUE(guitest::PumpUntil(
      [&] {
        main = m_windows.FindClient(m_pid, "Harrowdex");
        return main && m_windows.IsMinimised(main);
      },
      kSlowStartSeconds))
      << Describe();
  EXPECT_EQ(0u, m_windows.FindClient(m_pid, "お知らせ")) << Describe();
  {
    IniFile ini;
    ASSERT_EQ(IniLoadResult::kOk, ini.Load(SettingsPath()));
    EXPECT_EQ(0, ini.GetInt(L"Announce", L"1_9_1", 0)) << "the notices were used up unseen";
  }

  m_windows.Activate(main);
  const auto [restored, notices] = AwaitNoticesOnTop();
  ASSERT_NE(0u, notices) << Describe();
  EXPECT_EQ(main, restored);
  EXPECT_FALSE(m_windows.IsMinimised(main));
  DismissNoticesAndQuit(main);
}

// The main window comes back where it was left, frame and all: at the
// stored place on a start, and where the user moved it after a restart,
// without creeping by the title bar's height from start to start.
TEST_F(ProgramUnderAWindowManager, TheMainWindowComesBackWhereItWasLeft) {
  // Within the test's screen: a manager keeps a window that would stick
  // out on it.
  const wxRect stored(300, 200, 900, 700);
  ASSERT_NO_FATAL_FAILURE(WriteSettings(stored, 0, true));
  Start({});
  wxRect seen;
  const unsigned long main = AwaitMainFrameAt(stored, &seen);
  ASSERT_NE(0u, main) << "the frame is at " << Text(seen) << "\n" << Describe();

  // Moved and made smaller, as by a drag of its title bar and of its
  // corner, and the program quit there: the next starts, one after
  // another, put it there again. Each start is closed as soon as its window
  // is on the screen where it was left: what is stored is what the screen
  // shows, whether or not the toolkit has laid the window out yet.
  const wxSize smaller(100, 80);
  const wxRect left(wxPoint(150, 80), stored.GetSize() - smaller);
  m_windows.MoveResize(main, wxRect(left.GetTopLeft(), m_windows.Geometry(main).GetSize() - smaller));
  ASSERT_TRUE(guitest::PumpUntil([&] { return m_windows.FrameGeometry(main) == left; }, kSlowStartSeconds))
      << Describe();
  ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
  EXPECT_EQ(left, StoredFrame());
  for (int start = 0; start < 2; ++start) {
    Start({});
    unsigned long again = 0;
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
          again = m_windows.Find(m_pid, "Harrowdex");
          seen = again ? m_windows.FrameGeometry(again) : wxRect();
          return again && seen == left;
        },
        kSlowStartSeconds))
        << "start " << start << ": the frame is at " << Text(seen) << "\n" << Describe();
    ASSERT_TRUE(CloseAndAwaitExit(again)) << Describe();
    EXPECT_EQ(left, StoredFrame()) << "start " << start;
  }
}

// Stored maximised, the window starts maximised and keeps its normal
// rectangle: quit maximised, that rectangle stays stored; restored by the
// window manager, as by a double-click on its title, the frame takes it,
// and it is stored again.
TEST_F(ProgramUnderAWindowManager, AMaximisedWindowKeepsItsNormalRectangle) {
  const wxRect normal(350, 250, 902, 675);
  ASSERT_NO_FATAL_FAILURE(WriteSettings(normal, WS_MAXIMIZE, true));
  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restored" : "quit maximised");
    Start({});
    const unsigned long main = AwaitMaximised();
    ASSERT_NE(0u, main) << Describe();
    wxRect seen;
    if (restore) {
      ASSERT_TRUE(RestoreTo(main, normal, &seen)) << "the frame is at " << Text(seen) << "\n" << Describe();
    }
    ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
    EXPECT_EQ(normal, StoredFrame());
    EXPECT_EQ(restore ? 0 : WS_MAXIMIZE, StoredShow());
  }
}

// Moved or sized by the user, then maximised and quit: what is stored is
// the rectangle the window had just before the maximise, not the one it
// started at, and the next start, maximised, is restored there.
TEST_F(ProgramUnderAWindowManager, AWindowQuitMaximisedComesBackWhereItWasMovedOrSized) {
  const wxRect normal(350, 250, 902, 675);
  guitest::XTestInput pointer;
  ASSERT_TRUE(pointer.IsOpen());
  // Each answers where it left the frame, kept within the test's screen,
  // as the next start maps the window there.
  struct Action {
    const char* name;
    std::function<wxRect(unsigned long main)> act;
  };
  const Action actions[] = {
      {"moved by the window manager",
       [&](unsigned long main) {
         const wxRect moved(wxPoint(200, 120), normal.GetSize());
         m_windows.MoveResize(main, wxRect(moved.GetTopLeft(), m_windows.Geometry(main).GetSize()));
         guitest::PumpUntil([&] { return m_windows.FrameGeometry(main) == moved; }, kSlowStartSeconds);
         return m_windows.FrameGeometry(main);
       }},
      {"dragged by its title bar",
       [&](unsigned long main) {
         const wxRect frame = m_windows.FrameGeometry(main);
         const wxPoint title(frame.x + frame.width / 2, (frame.y + m_windows.Geometry(main).y) / 2);
         const wxRect moved(frame.GetTopLeft() - wxPoint(150, 130), frame.GetSize());
         const wxRect left = DragFrame(pointer, main, title, title - wxPoint(150, 130), moved);
         EXPECT_EQ(Text(moved), Text(left));
         return left;
       }},
      {"sized by its corner",
       [&](unsigned long main) {
         const wxRect frame = m_windows.FrameGeometry(main);
         const wxPoint corner = frame.GetBottomRight() - wxPoint(1, 1);
         const wxRect sized(frame.GetTopLeft(), frame.GetSize() - wxSize(120, 90));
         const wxRect left = DragFrame(pointer, main, corner, corner - wxPoint(120, 90), sized);
         EXPECT_EQ(Text(sized), Text(left));
         return left;
       }},
  };
  for (const Action& action : actions) {
    SCOPED_TRACE(action.name);
    ASSERT_NO_FATAL_FAILURE(WriteSettings(normal, 0, true));
    Start({});
    wxRect seen;
    unsigned long main = AwaitMainFrameAt(normal, &seen);
    ASSERT_NE(0u, main) << "the frame is at " << Text(seen) << "\n" << Describe();
    ASSERT_TRUE(guitest::PumpUntil([&] { return m_windows.ActiveWindow() == main; }, kSlowStartSeconds))
        << Describe();
    const wxRect left = action.act(main);
    ASSERT_NE(Text(normal), Text(left)) << Describe();
    m_windows.SetMaximised(main, true);
    ASSERT_TRUE(guitest::PumpUntil([&] { return m_windows.IsMaximised(main); }, kSlowStartSeconds)) << Describe();
    ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
    EXPECT_EQ(Text(left), Text(StoredFrame()));
    EXPECT_EQ(WS_MAXIMIZE, StoredShow());

    Start({});
    main = AwaitMaximised();
    ASSERT_NE(0u, main) << Describe();
    ASSERT_TRUE(RestoreTo(main, left, &seen)) << "the frame is at " << Text(seen) << "\n" << Describe();
    ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
    EXPECT_EQ(Text(left), Text(StoredFrame()));
    EXPECT_EQ(0, StoredShow());
  }
}

// A window at the screen's top or left edge, as one tiled to the left half
// of a screen whose panel is at the bottom, is at a place like any other:
// started from the stored settings, again after a normal quit and again
// after a maximised one, it comes back there with its size, not where the
// manager puts a new window.
TEST_F(ProgramUnderAWindowManager, AWindowAtTheScreensEdgeComesBackThere) {
  const wxSize screen = wxGetDisplaySize();
  const wxRect places[] = {
      {0, 0, 902, 675},
      {0, 0, screen.x, screen.y - 100},
      {1, 1, 902, 675},
      {10, 0, 902, 675},
      {0, 10, 902, 675},
  };
  for (const wxRect& stored : places) {
    SCOPED_TRACE(Text(stored));
    ASSERT_NO_FATAL_FAILURE(WriteSettings(stored, 0, true));
    // Started from the settings written, quit normally; started from what
    // that quit stored, quit maximised.
    for (const bool quitMaximised : {false, true}) {
      SCOPED_TRACE(quitMaximised ? "after a normal quit" : "from the settings written");
      Start({});
      wxRect seen;
      const unsigned long main = AwaitMainFrameAt(stored, &seen);
      ASSERT_NE(0u, main) << "the frame is at " << Text(seen) << "\n" << Describe();
      if (quitMaximised) {
        m_windows.SetMaximised(main, true);
        ASSERT_TRUE(guitest::PumpUntil([&] { return m_windows.IsMaximised(main); }, kSlowStartSeconds))
            << Describe();
      }
      ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
      EXPECT_EQ(Text(stored), Text(StoredFrame()));
      EXPECT_EQ(quitMaximised ? WS_MAXIMIZE : 0, StoredShow());
    }

    Start({});
    const unsigned long main = AwaitMaximised();
    ASSERT_NE(0u, main) << Describe();
    wxRect seen;
    ASSERT_TRUE(RestoreTo(main, stored, &seen))
        << "after a maximised quit: the frame is at " << Text(seen) << "\n" << Describe();
    ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
    EXPECT_EQ(Text(stored), Text(StoredFrame()));
    EXPECT_EQ(0, StoredShow());
  }
}

// An HTML export (its two dialogs, the file chooser and the closing
// message, all through real keys) leaves the main window where it was:
// what is stored on quit is its frame, not the place of its inside.
TEST_F(ProgramUnderAWindowManager, AnHtmlExportLeavesTheStoredPlace) {
  const wxRect stored(100, 60, 900, 700);
  ASSERT_NO_FATAL_FAILURE(WriteSettings(stored, 0, true));
  // The file chooser opens in the program's working folder.
  Start({m_document}, {"/usr/bin/env", "-C", m_root.File("")});
  wxRect seen;
  const unsigned long main = AwaitMainFrameAt(stored, &seen);
  ASSERT_NE(0u, main) << "the frame is at " << Text(seen) << "\n" << Describe();
  ASSERT_NE(0u, AwaitActive("holiday.hdxc - Harrowdex")) << Describe();

  // File, then down to the export menu and its second entry.
  m_keys.Char('f', wxMOD_ALT);
  for (int i = 0; i < 6; ++i) m_keys.Char(WXK_DOWN);
  m_keys.Char(WXK_RIGHT);
  m_keys.Char(WXK_DOWN);
  m_keys.Char(WXK_RETURN);
  ASSERT_NE(0u, AwaitActive("出力設定")) << Describe();
  m_keys.Char(WXK_RETURN);
  ASSERT_NE(0u, AwaitActive("エクスポート - HTML形式")) << Describe();
  m_keys.Char(WXK_TAB);  // from the scheme to OK
  m_keys.Char(WXK_RETURN);
  ASSERT_NE(0u, AwaitActive("エクスポート")) << Describe();
  m_keys.Char('a', wxMOD_CONTROL);
  m_keys.Text("holiday");
  // The chooser takes Return only once it has looked at the name typed:
  // Return is given again while it has the keyboard, until the message
  // that the export is done comes.
  ASSERT_TRUE(guitest::PumpUntil(
      [&] {
        const unsigned long active = m_windows.ActiveWindow();
        if (m_windows.Title(active) == "エクスポート") {
          m_keys.Char(WXK_RETURN);
          guitest::PumpUntil([&] { return m_windows.ActiveWindow() != active; }, 5);
        }
        return m_windows.FindClient(m_pid, "INFORMAITON") != 0;
      },
      kSlowStartSeconds))
      << Describe();
  ASSERT_NE(0u, AwaitActive("INFORMAITON")) << Describe();
  m_keys.Char(WXK_RETURN);
  ASSERT_TRUE(guitest::PumpUntil(
      [&] { return !m_windows.FindClient(m_pid, "INFORMAITON") && m_windows.ActiveWindow() == main; },
      kSlowStartSeconds))
      << Describe();
  EXPECT_EQ(stored, m_windows.FrameGeometry(main));
  ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
  EXPECT_TRUE(std::filesystem::is_regular_file(m_root.File("holiday.html")));
  EXPECT_EQ(stored, StoredFrame());
}

// The program with a volume of its own that comes and goes: a small file
// system image mounted through a loop device in the program's own mount
// namespace, which its media detection sees as any drive mounted or
// unmounted.
class ProgramWithAVolume : public ProgramUnderAWindowManager {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    for (const char* tool : {kUnshare, "/usr/bin/nsenter", "/usr/sbin/mkfs.ext4", "/dev/loop-control"})
      if (access(tool, F_OK) != 0) GTEST_SKIP() << tool << " is not there";
    ProgramUnderAWindowManager::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::filesystem::create_directories(m_root.File("mnt/volume"));
    m_root.Write("volume.img", "");
    std::filesystem::resize_file(m_root.File("volume.img"), 8 << 20);
    const hdxtest::ProgramRun made =
        hdxtest::RunProgram({"/usr/sbin/mkfs.ext4", "-q", "-F", "-L", "VOLUME", m_root.File("volume.img")});
    ASSERT_EQ(0, made.exitCode) << made.out << made.err;
  }

  // Settings in which every drive there is now is switched off, so the
  // start dialog lists the volume alone; media detection on.
  void WriteSettingsForTheVolume(bool noticesRead) {
    ASSERT_NO_FATAL_FAILURE(WriteSettings(wxRect(40, 30, 900, 700), 0, noticesRead));
    IniFile ini;
    ASSERT_EQ(IniLoadResult::kOk, ini.Load(SettingsPath()));
    std::vector<fqx::FqxDriveInfo> drives;
    fqx::GetDriveList(drives);
    DriveSwitches off;
    for (const fqx::FqxDriveInfo& drive : drives) off.Set(drive.m_root, false);
    ini.WriteString(L"General", L"DisableDrives", off.ToText());
    ini.WriteInt(L"General", L"EnableAllDrives", 0);
    ini.WriteInt(L"General", L"EnableAutoDetect", 1);
    ASSERT_TRUE(ini.Save(SettingsPath()));
  }

  // The document of the fixture as the recent one, to be opened at start.
  void ListRecentDocument() {
    IniFile ini;
    ASSERT_EQ(IniLoadResult::kOk, ini.Load(SettingsPath()));
    ini.WriteString(L"Recent File List", L"File1", platform::DecodeOsName(m_document));
    ASSERT_TRUE(ini.Save(SettingsPath()));
  }

  // Mounts or unmounts the volume where the program sees it.
  void MountVolume(bool mount) {
    std::vector<std::string> argv = {"/usr/bin/nsenter", "--target", std::to_string(m_pid), "--mount"};
    if (mount) {
      argv.insert(argv.end(), {"mount", "-o", "loop", m_root.File("volume.img"), m_root.File("mnt/volume")});
    } else {
      argv.insert(argv.end(), {"umount", m_root.File("mnt/volume")});
    }
    const hdxtest::ProgramRun run = hdxtest::RunProgram(argv);
    ASSERT_EQ(0, run.exitCode) << run.out << run.err;
  }

  // The dialog's picture once two in a row are alike (it has painted).
  wxImage SettledPicture(unsigned long window) const {
    wxImage last;
    guitest::PumpUntil([&] {
      const wxImage now = m_windows.Capture(m_windows.Geometry(window));
      const bool settled = SamePicture(now, last);
      last = now;
      return settled;
    });
    return last;
  }

  static bool SamePicture(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
  }

  // Unmounts the volume under the open start dialog and waits until the
  // dialog shows that it went.
  void UnmountUnder(unsigned long dialog) {
    const wxImage withVolume = SettledPicture(dialog);
    ASSERT_NO_FATAL_FAILURE(MountVolume(false));
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return !SamePicture(m_windows.Capture(m_windows.Geometry(dialog)), withVolume); }, kSlowStartSeconds))
        << Describe();
    guitest::SaveScreenshot(SettledPicture(dialog), "start-dialog-without-its-volume");
  }

  // Escape (a real key) closes the start dialog and gives the keyboard
  // back to the main window, whose close box ends the program.
  void EscapeTheStartDialogAndQuit(unsigned long main) {
    m_keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return !m_windows.FindClient(m_pid, kStartDialogTitle) && m_windows.ActiveWindow() == main; },
        kSlowStartSeconds))
        << Describe();
    ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
  }

  static constexpr char kStartDialogTitle[] = "カタログを作成するディスクを選択してください";
};

// The start dialog that media detection opened stays closable when its
// volume goes: the drive list, emptied, is disabled, and Escape (a real
// key, where the window manager put the keyboard) still closes it.
TEST_F(ProgramWithAVolume, EscapeClosesTheDetectedStartDialogAfterItsVolumeWent) {
  ASSERT_NO_FATAL_FAILURE(WriteSettingsForTheVolume(true));
  Start({});
  const unsigned long main = AwaitActive("無題 - Harrowdex");
  ASSERT_NE(0u, main) << Describe();

  ASSERT_NO_FATAL_FAILURE(MountVolume(true));
  const unsigned long dialog = AwaitActive(kStartDialogTitle);
  ASSERT_NE(0u, dialog) << Describe();
  ASSERT_NO_FATAL_FAILURE(UnmountUnder(dialog));
  ASSERT_EQ(dialog, m_windows.ActiveWindow()) << Describe();
  ASSERT_NO_FATAL_FAILURE(EscapeTheStartDialogAndQuit(main));
}

// A volume that arrives while the notices are up waits for them: the Enter
// meant for the notices closes them, and only then the start dialog opens,
// above the main window with the keyboard; with the recent document to open
// after the notices, once that document is open. Escape closes it, and the
// program quits.
class VolumeUnderTheNotices : public ProgramWithAVolume, public testing::WithParamInterface<bool> {};

TEST_P(VolumeUnderTheNotices, TheDetectedStartDialogWaitsUntilTheNoticesAreClosed) {
  const bool recentDocument = GetParam();
  ASSERT_NO_FATAL_FAILURE(WriteSettingsForTheVolume(false));
  if (recentDocument) {
    ASSERT_NO_FATAL_FAILURE(ListRecentDocument());
  }
  Start({});
  const auto [onTop, notices] = AwaitNoticesOnTop();
  const unsigned long main = onTop;
  ASSERT_NE(0u, notices) << Describe();

  ASSERT_NO_FATAL_FAILURE(MountVolume(true));
  // Nothing outside the program tells when its detection saw the volume:
  // a start dialog that came now would come within this while.
  EXPECT_FALSE(guitest::PumpUntil([&] { return m_windows.FindClient(m_pid, kStartDialogTitle) != 0; }, 5))
      << Describe();
  EXPECT_EQ(notices, m_windows.ActiveWindow()) << Describe();

  m_keys.Char(WXK_RETURN);
  const unsigned long dialog = AwaitActive(kStartDialogTitle);
  ASSERT_NE(0u, dialog) << Describe();
  EXPECT_EQ(0u, m_windows.FindClient(m_pid, "お知らせ")) << Describe();
  EXPECT_EQ(recentDocument ? "holiday.hdxc - Harrowdex" : "無題 - Harrowdex", m_windows.Title(main)) << Describe();
  const std::vector<unsigned long> stack = m_windows.Stacking();
  EXPECT_GT(std::find(stack.begin(), stack.end(), dialog), std::find(stack.begin(), stack.end(), main)) << Describe();

  // Escape closes it here too.
  ASSERT_NO_FATAL_FAILURE(EscapeTheStartDialogAndQuit(main));
}

INSTANTIATE_TEST_SUITE_P(RecentDocument, VolumeUnderTheNotices, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "ThenOpened" : "None";
                         });

// Quit with an unsaved change, and a volume mounted while the program asks
// whether to save it: once the answer lets the window close, the volume's
// offer, held back by the question, is not made (its dialog would run on a
// window on its way out). The program ends as any quit does: its settings
// written, its temporary folder gone, the document saved or left as the
// answer says. Cancel keeps it running, and volumes are offered as before.
enum class QuitBy { Menu, CloseBox };
enum class Answer { Yes, No, Cancel };

const char* Name(QuitBy by) { return by == QuitBy::Menu ? "Menu" : "CloseBox"; }
const char* Name(Answer answer) { return answer == Answer::Yes ? "Yes" : answer == Answer::No ? "No" : "Cancel"; }
void PrintTo(QuitBy by, std::ostream* out) { *out << Name(by); }
void PrintTo(Answer answer, std::ostream* out) { *out << Name(answer); }

class VolumeUnderTheSaveQuestion : public ProgramWithAVolume,
                                   public testing::WithParamInterface<std::tuple<QuitBy, Answer>> {
 protected:
  void Quit(QuitBy by, unsigned long main) {
    if (by == QuitBy::CloseBox) {
      m_windows.RequestClose(main);
      return;
    }
    m_keys.Char('f', wxMOD_ALT);
    m_keys.Char('x');  // アプリケーションの終了(&X)
  }

  // The question's box, with the keyboard; 0 when it never came.
  unsigned long AwaitSaveQuestion() { return AwaitActive("Harrowdex"); }

  // Answers the question in its box with the keys: Return for its
  // default, Yes, after which the save says it is done, and Return closes
  // that too.
  void Give(unsigned long question, Answer answer) {
    switch (answer) {
      case Answer::Yes: {
        m_keys.Char(WXK_RETURN);
        unsigned long done = 0;
        ASSERT_TRUE(guitest::PumpUntil(
            [&] {
              done = m_windows.ActiveWindow();
              return done != question && m_windows.Title(done) == "Harrowdex";  // 保存しました。
            },
            kSlowStartSeconds))
            << Describe();
        m_keys.Char(WXK_RETURN);
        break;
      }
      case Answer::No: m_keys.Char('n', wxMOD_ALT); break;
      case Answer::Cancel: m_keys.Char(WXK_ESCAPE); break;
    }
  }

  // The program's private temporary folders ("hdx-<pid>-…").
  std::vector<std::string> TemporaryFolders(pid_t pid) const {
    std::vector<std::string> found;
    const std::string prefix = "hdx-" + std::to_string(pid) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(m_root.File("tmp")))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    return found;
  }

  // Written only as the program ends.
  bool SettingsWrittenAtExit() const { return !Settings().GetString(L"General", L"LINE_HEIGHT", L"").empty(); }
};

TEST_P(VolumeUnderTheSaveQuestion, TheOfferHeldBackIsNotMadeOnceTheWindowCloses) {
  const auto [by, answer] = GetParam();
  ASSERT_NO_FATAL_FAILURE(WriteSettingsForTheVolume(true));
  const std::string saved = hdxtest::ReadAll(m_document);
  Start({m_document});
  const pid_t pid = m_pid;
  const unsigned long main = AwaitActive("holiday.hdxc - Harrowdex");
  ASSERT_NE(0u, main) << Describe();

  // The change: a password, set through the Edit menu's second entry.
  m_keys.Char('e', wxMOD_ALT);
  m_keys.Char(WXK_DOWN);
  m_keys.Char(WXK_RETURN);
  ASSERT_NE(0u, AwaitActive("パスワードの設定")) << Describe();
  m_keys.Text("secret");
  m_keys.Char(WXK_RETURN);
  ASSERT_NE(0u, AwaitActive("Harrowdex")) << Describe();  // パスワードを設定しました。
  m_keys.Char(WXK_RETURN);
  ASSERT_EQ(main, AwaitActive("holiday.hdxc - Harrowdex")) << Describe();
  ASSERT_FALSE(TemporaryFolders(pid).empty()) << Describe();
  ASSERT_FALSE(SettingsWrittenAtExit());

  Quit(by, main);
  const unsigned long question = AwaitSaveQuestion();
  ASSERT_NE(0u, question) << Describe();
  ASSERT_NO_FATAL_FAILURE(MountVolume(true));
  // Nothing outside the program tells when its detection saw the volume:
  // a start dialog that came now would come within this while.
  EXPECT_FALSE(guitest::PumpUntil([&] { return m_windows.FindClient(m_pid, kStartDialogTitle) != 0; }, 5))
      << Describe();
  ASSERT_NO_FATAL_FAILURE(Give(question, answer));

  if (answer == Answer::Cancel) {
    // The volume that came under the question is offered once it closed,
    // and one that comes later is offered too.
    for (int offer = 0; offer < 2; ++offer) {
      SCOPED_TRACE(offer == 0 ? "the volume under the question" : "a volume later");
      if (offer == 1) {
        ASSERT_NO_FATAL_FAILURE(MountVolume(false));
        ASSERT_NO_FATAL_FAILURE(MountVolume(true));
      }
      ASSERT_NE(0u, AwaitActive(kStartDialogTitle)) << Describe();
      m_keys.Char(WXK_ESCAPE);
      ASSERT_EQ(main, AwaitActive("holiday.hdxc - Harrowdex")) << Describe();
    }
    Quit(by, main);
    const unsigned long again = AwaitSaveQuestion();
    ASSERT_NE(0u, again) << Describe();
    Give(again, Answer::No);
  }
  EXPECT_EQ("exit 0", AwaitEnd(kSlowStartSeconds)) << Describe();
  EXPECT_TRUE(SettingsWrittenAtExit()) << Describe();
  EXPECT_EQ(std::vector<std::string>{}, TemporaryFolders(pid));
  const std::string document = hdxtest::ReadAll(m_document);
  if (answer == Answer::Yes) {
    // The password's digest stands uncompressed before the catalogs.
    EXPECT_NE(std::string::npos, document.find(platform::ToUtf16LeBytes(CalcTextMd5(L"secret"))));
  } else {
    EXPECT_EQ(saved, document);
  }
}

std::string QuitName(const testing::TestParamInfo<std::tuple<QuitBy, Answer>>& info) {
  return std::string(Name(std::get<0>(info.param))) + Name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Quits, VolumeUnderTheSaveQuestion,
                         testing::Combine(testing::Values(QuitBy::Menu, QuitBy::CloseBox),
                                          testing::Values(Answer::Yes, Answer::No, Answer::Cancel)),
                         QuitName);

// A volume unmounted while the make-catalog wizard is open (pulled, or
// unmounted by the desktop) leaves its mount point an empty folder: OK is
// refused as a disk not found, whether the volume is new to the document or
// has a catalog there that the duplicate question offers to update (更新),
// and whether it went under the wizard or under that question. Nothing is
// added or emptied: the program quits without asking to save, and the
// document is as it was.
enum class Leaves { UnderTheWizard, UnderTheDuplicateQuestion };

struct LeftVolume {
  const char* name;
  bool catalogued;  // the document has a catalog of the volume
  Leaves when;
  const char* refusal;  // the title of the refusal's box
};

void PrintTo(const LeftVolume& left, std::ostream* out) { *out << left.name; }

class VolumeUnmountedUnderTheWizard : public ProgramWithAVolume, public testing::WithParamInterface<LeftVolume> {
 protected:
  // The volume with a few files, and when asked a catalog of it in the
  // document, made by the scan tool where the volume is mounted for it
  // alone.
  void FillTheVolume(bool catalogue) {
    std::filesystem::create_directories(m_root.File("files/sub"));
    for (const char* name : {"files/a.txt", "files/b.txt", "files/sub/c.txt"}) m_root.Write(name, name);
    const hdxtest::ProgramRun made = hdxtest::RunProgram(
        {"/usr/sbin/mkfs.ext4", "-q", "-F", "-L", "VOLUME", "-d", m_root.File("files"), m_root.File("volume.img")});
    ASSERT_EQ(0, made.exitCode) << made.out << made.err;
    if (!catalogue) return;
    const hdxtest::ProgramRun scan =
        hdxtest::RunProgram({kUnshare, "--mount", "--propagation", "private", "/bin/sh", "-c",
                             "mount -o loop \"$1\" \"$2\" && \"$3\" \"$4\" \"$2\"", "sh", m_root.File("volume.img"),
                             m_root.File("mnt/volume"), HDX_SCAN_TOOL_PATH, m_document});
    ASSERT_EQ(0, scan.exitCode) << scan.out << scan.err;
  }

  // The program's next window with the keyboard among `titles`: its title,
  // or "" when none came.
  std::string AwaitOneOf(const std::vector<std::string>& titles) {
    std::string seen;
    guitest::PumpUntil(
        [&] {
          const std::string title = m_windows.Title(m_windows.ActiveWindow());
          if (std::find(titles.begin(), titles.end(), title) == titles.end() || !m_windows.FindClient(m_pid, title))
            return false;
          seen = title;
          return true;
        },
        kSlowStartSeconds);
    return seen;
  }

  void ClickAt(const wxPoint& screenPoint) const {
    m_pointer.Press(screenPoint);
    m_pointer.Release();
  }

  // The share of a strip's pixels darker than `level` (0 to 255).
  static double DarkShare(const wxImage& strip, int level) {
    if (!strip.IsOk()) return 0;
    const int pixels = strip.GetWidth() * strip.GetHeight();
    const unsigned char* p = strip.GetData();
    int dark = 0;
    for (int i = 0; i < pixels; ++i, p += 3)
      if (p[0] + p[1] + p[2] < 3 * level) ++dark;
    return pixels ? static_cast<double>(dark) / pixels : 0;
  }

  // Text: some dark pixels on a light ground.
  static bool ShowsText(const wxImage& strip) { return DarkShare(strip, 96) > 0; }

  // A chosen row: the highlight, not the light ground, fills most of it.
  // Any change of the picture would not do: the first one showing text can
  // be the question drawn before its layout.
  static bool ShowsChosen(const wxImage& strip) { return DarkShare(strip, 192) > 0.5; }

  static constexpr char kDuplicateQuestion[] = "既にカタログが存在しています";
  guitest::XTestInput m_pointer;
};

TEST_P(VolumeUnmountedUnderTheWizard, OkIsRefusedAndNothingChanges) {
  const LeftVolume& left = GetParam();
  ASSERT_NO_FATAL_FAILURE(FillTheVolume(left.catalogued));
  ASSERT_NO_FATAL_FAILURE(WriteSettingsForTheVolume(true));
  const std::string saved = hdxtest::ReadAll(m_document);
  Start({m_document});
  const unsigned long main = AwaitActive("holiday.hdxc - Harrowdex");
  ASSERT_NE(0u, main) << Describe();

  // The offer taken: the start dialog's OK, then the wizard.
  ASSERT_NO_FATAL_FAILURE(MountVolume(true));
  ASSERT_NE(0u, AwaitActive(kStartDialogTitle)) << Describe();
  // From the drive list back past Cancel to OK.
  m_keys.Char(WXK_TAB, wxMOD_SHIFT);
  m_keys.Char(WXK_TAB, wxMOD_SHIFT);
  m_keys.Char(WXK_SPACE);
  ASSERT_NE(0u, AwaitActive("カタログの作成")) << Describe();
  if (left.when == Leaves::UnderTheWizard) {
    ASSERT_NO_FATAL_FAILURE(MountVolume(false));
  }
  m_keys.Char(WXK_RETURN);
  if (left.when == Leaves::UnderTheDuplicateQuestion) {
    const unsigned long question = AwaitActive(kDuplicateQuestion);
    ASSERT_NE(0u, question) << Describe();
    ASSERT_NO_FATAL_FAILURE(MountVolume(false));
    // The catalog offered, the list's first row below its header, is
    // chosen with the pointer once it shows, and then 更新.
    const wxRect box = m_windows.Geometry(question);
    const wxRect row(box.GetTopLeft() + wxPoint(10, 38), wxSize(270, 12));
    ASSERT_TRUE(guitest::PumpUntil([&] { return ShowsText(m_windows.Capture(row)); }, kSlowStartSeconds))
        << "the question's first row never showed\n"
        << Describe();
    SettledPicture(question);
    ClickAt(box.GetTopLeft() + wxPoint(60, 44));
    // 更新 only once the program has the row's click: a click made while
    // the window manager still holds the pointer for the one before (its
    // click-to-focus) can be lost between them.
    ASSERT_TRUE(guitest::PumpUntil([&] { return ShowsChosen(m_windows.Capture(row)); }, kSlowStartSeconds))
        << "the row clicked never showed chosen\n"
        << Describe();
    ClickAt(box.GetBottomRight() - wxPoint(263, 27));
    const bool closed = guitest::PumpUntil(
        [&] { return !m_windows.FindClient(m_pid, kDuplicateQuestion) || m_windows.FindClient(m_pid, "Warning"); },
        kSlowStartSeconds);
    if (!closed) guitest::SaveScreenshot(m_windows.Capture(box), "duplicate-question-left-open");
    ASSERT_TRUE(closed) << "更新 never closed the question\n" << Describe();
    ASSERT_EQ(0u, m_windows.FindClient(m_pid, "Warning")) << "更新 found no catalog chosen\n" << Describe();
  }
  // What came instead of the refusal tells what was done: "Information"
  // says the catalog was made or updated.
  const std::string answer = AwaitOneOf({left.refusal, "Information", kDuplicateQuestion});
  const unsigned long refusal = m_windows.ActiveWindow();
  guitest::SaveScreenshot(SettledPicture(refusal), std::string("volume-left-") + left.name);
  ASSERT_EQ(left.refusal, answer) << Describe();
  m_keys.Char(WXK_RETURN);
  ASSERT_EQ(main, AwaitActive("holiday.hdxc - Harrowdex")) << Describe();

  m_windows.RequestClose(main);
  EXPECT_EQ("exit 0", AwaitEnd(kSlowStartSeconds)) << Describe();
  EXPECT_EQ(saved, hdxtest::ReadAll(m_document));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeUnmountedUnderTheWizard,
    testing::Values(LeftVolume{"NewCatalog", false, Leaves::UnderTheWizard, "カタログを作成できません"},
                    LeftVolume{"CataloguedUnderTheWizard", true, Leaves::UnderTheWizard, "カタログを作成できません"},
                    LeftVolume{"CataloguedUnderTheDuplicateQuestionThenUpdate", true,
                               Leaves::UnderTheDuplicateQuestion, "カタログを更新できません"}),
    [](const testing::TestParamInfo<LeftVolume>& info) { return std::string(info.param.name); });

// The print preview, opened through the print settings with real keys,
// takes the keyboard: Escape closes it at once, and the settings come back.
TEST_F(ProgramUnderAWindowManager, ThePrintPreviewOpensWithTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(WriteSettings(wxRect(40, 30, 900, 700), 0, true));
  Start({m_document});
  const unsigned long main = AwaitMainWindow("holiday.hdxc");
  ASSERT_NE(0u, main) << Describe();
  ASSERT_TRUE(guitest::PumpUntil([&] { return m_windows.ActiveWindow() == main; }, kSlowStartSeconds)) << Describe();

  m_keys.Char('p', wxMOD_CONTROL);
  ASSERT_NE(0u, AwaitActive("出力設定")) << Describe();
  m_keys.Char(WXK_RETURN);  // 次へ
  ASSERT_NE(0u, AwaitActive("印刷")) << Describe();
  // From the first margin back to the last button, the preview's.
  m_keys.Char(WXK_TAB, wxMOD_SHIFT);
  m_keys.Char(WXK_SPACE);
  const unsigned long preview = AwaitActive("印刷プレビュー");
  ASSERT_NE(0u, preview) << Describe();

  m_keys.Char(WXK_ESCAPE);
  const unsigned long settings = AwaitActive("印刷");
  ASSERT_NE(0u, settings) << Describe();
  EXPECT_EQ(0u, m_windows.FindClient(m_pid, "印刷プレビュー")) << Describe();
  m_keys.Char(WXK_ESCAPE);
  ASSERT_TRUE(guitest::PumpUntil(
      [&] { return !m_windows.FindClient(m_pid, "印刷") && m_windows.ActiveWindow() == main; }, kSlowStartSeconds))
      << Describe();
  ASSERT_TRUE(CloseAndAwaitExit(main)) << Describe();
}

}  // namespace
