#include "e2e/support/E2ETest.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "App/HDXApp.h"
#include "App/MainFrame.h"
#include "App/StartDialogs.h"
#include "Main/Prompter.h"
#include "libfqx/shell/fqx_mount_watcher.h"
#include "support/deadline.h"
#include "ui/WhenShown.h"
#include "ui/support/ProgramWindows.h"

namespace e2e {
namespace {

std::string& ProgramFolderStore() {
  static std::string folder;
  return folder;
}

// What a run leaves in the program folder (a settings file when that place
// was chosen, logs) goes; the program and its helpers stay.
void EmptyProgramFolder() {
  namespace fs = std::filesystem;
  const fs::path folder = ProgramFolder();
  std::error_code ec;
  std::vector<fs::path> extra;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const bool helper = name == "Harrowdex" || name == "Framepick" || name == "hdx-codecinfo" ||
                        name.rfind("libtunewick", 0) == 0;
    if (!helper) extra.push_back(entry.path());
  }
  for (const fs::path& path : extra) fs::remove_all(path, ec);
}

// A mount table that never changes: the watcher waits on it until stopped.
class StillMountTable : public fqx::FqxMountChangeSource {
 public:
  bool WaitForChange() override {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return m_woken; });
    return false;
  }
  void Wake() override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_woken = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_woken = false;
};

}  // namespace

void SetProgramFolder(const std::string& folder) { ProgramFolderStore() = folder; }

void StartToolkit(int& argc, char** argv) {
  static bool started = false;
  if (started) return;
  started = true;
  ASSERT_TRUE(wxEntryStart(argc, argv)) << "the toolkit did not start";
  wxImage::AddHandler(new wxPNGHandler);
}

void StopToolkit() {
  if (wxApp::GetInstance()) wxEntryCleanup();
}
const std::string& ProgramFolder() { return ProgramFolderStore(); }

void E2ETest::SetUp() {
  namespace fs = std::filesystem;
  EmptyProgramFolder();
  for (const char* sub : {"home", "config", "data", "cache"}) fs::create_directories(m_root.File(sub));
  setenv("HOME", m_root.File("home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", m_root.File("config").c_str(), 1);
  setenv("XDG_DATA_HOME", m_root.File("data").c_str(), 1);
  setenv("XDG_CACHE_HOME", m_root.File("cache").c_str(), 1);
}

void E2ETest::TearDown() {
  if (m_running) EndProgram();
}

void E2ETest::ClickToClose(wxDialog& dialog, int id) {
  guitest::Click(&dialog, id);
  if (!dialog.IsModal()) return;
  ADD_FAILURE() << "the dialog " << dialog.GetTitle().utf8_str() << " stayed open";
  dialog.EndModal(wxID_CANCEL);
}

void E2ETest::Start(const std::vector<std::string>& arguments,
                    const std::function<void(guitest::ModalSteps&)>& dialogs) {
  ASSERT_FALSE(m_running) << "the program is running already";
  m_arguments = {ProgramFolder() + "/Harrowdex"};
  m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
  m_argv.clear();
  for (std::string& a : m_arguments) m_argv.push_back(a.data());
  m_argv.push_back(nullptr);
  m_argc = static_cast<int>(m_arguments.size());
  StartToolkit(m_argc, m_argv.data());
  // Each start has an application object of its own, as each process has.
  // The SIGCHLD handler wx installs when it starts a child (the help
  // page's browser) dispatches through the object deleted here.
  ::signal(SIGCHLD, SIG_DFL);
  delete wxApp::GetInstance();
  auto* app = new HDXApp;
  if (!m_watchMachineMounts)
    app->SetMountChangeOpener([](std::wstring*) { return std::make_unique<StillMountTable>(); });
  wxApp::SetInstance(app);
  app->argc = m_argc;
  app->argv.Init(m_argc, m_argv.data());
  m_running = true;
  m_prompter = std::make_unique<hdxtest::ScriptedPrompter>();
  bool started = false;
  {
    guitest::ModalSteps steps;
    if (dialogs) dialogs(steps);
    started = app->CallOnInit();
    if (started) {
      hdx::SetPrompter(m_prompter.get());
      // The notices and the recent document come once the main window is
      // on the screen; this call is queued after them.
      auto shown = std::make_shared<bool>(false);
      hdx::CallWhenShown(&Frame(), [shown] { *shown = true; });
      EXPECT_TRUE(PumpUntil([&] { return *shown; })) << "the main window never came on the screen";
    }
  }
  if (!started) {
    // As main() does: a failed start ends without OnExit.
    m_running = false;
    guitest::DestroyAllWindows();
    FAIL() << "the program did not start";
  }
  guitest::Pump(20);
}

void E2ETest::StartFresh() {
  Start({}, [this](guitest::ModalSteps& steps) {
    steps.Then<CMakeConfigDlg>([this](CMakeConfigDlg& dialog) {
      Shot(dialog, "settings-place");
      ClickToClose(dialog, wxID_OK);
    });
  });
}

void E2ETest::Quit() {
  ASSERT_TRUE(m_running);
  wxWeakRef<wxWindow> frame(&Frame());
  frame->Close();
  ASSERT_TRUE(PumpUntil([&] { return !frame; }, 20)) << "the main window stayed";
  EndProgram();
}

void E2ETest::EndProgram() {
  m_running = false;
  if (m_prompter) {
    EXPECT_TRUE(m_prompter->AllAnswered()) << "scripted answers left unasked";
  }
  // What a failed case left open goes as the loop's end would take it.
  guitest::DestroyAllWindows();
  wxTheApp->OnExit();
  // OnExit took its own prompter out; the scripted one stays readable
  // until the next start.
  hdx::SetPrompter(nullptr);
}

HDXApp& E2ETest::App() const { return wxGetApp(); }

CMainFrame& E2ETest::Frame() const {
  CMainFrame* frame = App().Frame();
  EXPECT_NE(nullptr, frame);
  return *frame;
}

void E2ETest::Command(int id) {
  CMainFrame& frame = Frame();
  wxMenuBar* bar = frame.GetMenuBar();
  ASSERT_NE(nullptr, bar);
  wxMenu* menu = nullptr;
  wxMenuItem* item = bar->FindItem(id, &menu);
  ASSERT_NE(nullptr, item) << "no menu entry " << id;
  // The menu asks its entries' state as it opens.
  frame.UpdateWindowUI(wxUPDATE_UI_RECURSE);
  if (menu) menu->UpdateUI(&frame);
  ASSERT_TRUE(item->IsEnabled()) << "menu entry " << id << " is disabled";
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(menu);
  if (item->IsCheckable()) event.SetInt(!item->IsChecked());
  frame.GetEventHandler()->ProcessEvent(event);
}

bool E2ETest::PumpUntil(const std::function<bool()>& done, int seconds) {
  const auto deadline = hdxtest::StepDeadline(std::chrono::seconds(seconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    guitest::Pump(1);
    wxTheApp->ProcessIdle();
  }
  return true;
}

void E2ETest::Shot(const std::string& step) { Shot(Frame(), step); }

void E2ETest::Shot(wxWindow& window, const std::string& step) {
  if (window.IsTopLevel()) window.Raise();
  guitest::Repaint(&window);
  // The screen shows all of a top-level window, its menu bar included,
  // where its own drawing area would not.
  static guitest::ProgramWindows screen;
  ASSERT_TRUE(screen.IsOpen());
  screen.Sync();
  const wxImage image = screen.Capture(window.GetScreenRect());
  EXPECT_FALSE(guitest::SaveScreenshot(image, "e2e-" + step).empty()) << step;
}

std::string E2ETest::SettingsFile() const { return m_root.File("config/Fernquill/Harrowdex/Harrowdex.ini"); }

}  // namespace e2e
