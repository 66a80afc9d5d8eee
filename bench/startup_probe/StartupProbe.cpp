// The program as bench/startup runs it: the application itself, with a
// watch that, once the most recent document is open, selects its first
// catalog in the catalog tree as a user would, and when the file list shows
// that catalog's rows prints "shown <seconds since the process started>"
// and closes the main window.
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "App/HDXApp.h"
#include "App/MainFrame.h"
#include "View/CatalogPane.h"
#include "View/HDXView.h"

namespace {

// Seconds since the kernel started this process.
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22, counted after the command name's closing parenthesis.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - started;
}

class StartupProbeApp : public HDXApp {
 public:
  bool OnInit() override {
    if (!HDXApp::OnInit()) return false;
    m_watch.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Check(); });
    m_watch.Start(5);
    return true;
  }

 private:
  void Check() {
    CMainFrame* frame = Frame();
    if (!frame) return;
    HDXView* list = frame->FileList();
    if (!list->Model().ShownItems().empty()) {
      m_watch.Stop();
      list->Update();
      std::printf("shown %.3f\n", SecondsSinceProcessStart());
      std::fflush(stdout);
      frame->Close(true);
      return;
    }
    CCatalogPane* tree = frame->CatalogTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
    if (first.IsOk() && tree->GetSelection() != first) tree->SelectItem(first);
  }

  wxTimer m_watch;
};

wxAppConsole* CreateProbe() {
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "startup-probe");
  return new StartupProbeApp;
}

wxAppInitializer g_probeInitializer(CreateProbe);

}  // namespace

int main(int argc, char** argv) { return wxEntry(argc, argv); }
