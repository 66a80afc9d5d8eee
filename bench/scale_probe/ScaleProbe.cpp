// The program as bench/scale runs it: the application itself, which once
// its main window is up drives it as a user would and reports what each
// step took. From the environment: HDX_SCALE_DOCUMENT (opened through File >
// Open), HDX_SCALE_SAVE (where File > Save As writes it) and
// HDX_SCALE_KEYWORD (searched for through the search dialog). The steps:
//   open      the open command, its loading dialog, until the tree shows
//             the catalogs;
//   click     selecting folders in the catalog tree (the largest one first,
//             then a sample across the catalogs, a catalog among them), each
//             until the file list shows that folder's rows;
//   sort      a click on the file list's Size column with the largest
//             folder shown, until the list is repainted;
//   search    "検索" in the search dialog, until the dialog has closed and the
//             result panel shows its hits;
//   save      the save-as command with its saving dialog;
//   reopen    the open command on the saved file over the open document,
//             until the tree shows the catalogs read anew;
//   new       the new command, which lets the reopened document go.
// A timer on the UI thread ticks every 10 ms throughout; a step's stall is
// the longest gap between two ticks while it ran (and 300 ms after, for
// work it left queued). Prints, one a line:
//   step <name> <seconds> <stall-ms>
//   click <ms> <stall-ms> <rows> <what>
//   painted <ms> <what>  (when the file list began to paint that click's
//                         folder the first time, for a click that showed it)
//   hits <count>
//   note <text>          (anything unexpected; a question the program asked)
// and "done" when every step ran, then closes the main window. Questions
// are answered without a window, so a stray one cannot hang the run.
//
// The search's time is also split up, as the panels hear its messages (a
// listener before them all and one after): `part search <part> <ms>` for
// start, begin, walk, hits, end, close and draw (see bench/scale.cpp), and
// `span search <seconds>...` with those moments on the monotonic clock.
// With HDX_SCALE_PERF_CONTROL naming the control fifo of a `perf record -D
// -1 --control fifo:...` of the run, it has perf sample the search only.
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "App/FrameCommandIds.h"
#include "App/HDXApp.h"
#include "App/MainFrame.h"
#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "Search/SearchDlg.h"
#include "View/CatalogPane.h"
#include "View/FileListColumns.h"
#include "View/HDXView.h"
#include "View/PanelFrame.h"
#include "View/PanelListCtrl.h"
#include "View/SearchResultPanel.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

std::wstring Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? platform::DecodeOsName(value) : std::wstring();
}

// Tells a `perf record --control fifo:PATH -D -1` started around the run
// to sample only while the search runs (HDX_SCALE_PERF_CONTROL=PATH).
void PerfControl(const char* command) {
  const char* path = std::getenv("HDX_SCALE_PERF_CONTROL");
  if (!path) return;
  const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  const std::string line = std::string(command) + "\n";
  if (::write(fd, line.data(), line.size()) < 0) std::perror("perf control");
  ::close(fd);
}

void Note(const std::wstring& text) {
  std::printf("note %s\n", platform::EncodeOsName(text).c_str());
  std::fflush(stdout);
}

// Answers the file choosers with the path the script set; every other
// question is noted and answered as cancelled.
class ScriptPrompter : public hdx::Prompter {
 public:
  std::wstring file;

  hdx::MessageAnswer Message(const std::wstring& text, const std::wstring&, hdx::MessageButtons buttons,
                             hdx::MessageIcon) override {
    Note(L"asked: " + text);
    if (buttons == hdx::MessageButtons::Ok) return hdx::MessageAnswer::Ok;
    const bool noCancel = buttons == hdx::MessageButtons::YesNo || buttons == hdx::MessageButtons::YesNoDefaultNo;
    return noCancel ? hdx::MessageAnswer::No : hdx::MessageAnswer::Cancel;
  }
  bool InputText(const std::wstring& caption, bool, std::wstring*) override {
    Note(L"asked for text: " + caption);
    return false;
  }
  int PopupMenu(const std::vector<hdx::PopupMenuEntry>&) override {
    Note(L"asked to choose from a menu");
    return 0;
  }
  bool ChooseFile(const hdx::FileChooserRequest&, std::wstring* path) override {
    if (file.empty()) return false;
    *path = file;
    file.clear();
    return true;
  }
  bool ChooseFolder(const std::wstring& title, const std::wstring&, std::wstring*) override {
    Note(L"asked for a folder: " + title);
    return false;
  }
  bool ChooseFont(LogFontW*) override { return false; }
  bool ChooseColour(COLORREF*) override { return false; }
};

// When the search's messages reached the panels and how long the panels
// took over them: one listener hears each message before every panel,
// one after them all.
struct SearchTimeline {
  double begun = 0, begunDone = 0;
  double hitStart = 0, hitSeconds = 0;
  unsigned hitBatches = 0;
  double endArrived = 0, endDone = 0;
};

class SearchListener : public fqx::MessageTarget {
 public:
  SearchListener(SearchTimeline& timeline, bool last) : m_timeline(timeline), m_last(last) {}
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) override {
    const double now = Now();
    if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_SEARCH_BEGIN))
      (m_last ? m_timeline.begunDone : m_timeline.begun) = now;
    if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_SEARCH_HIT)) {
      if (!m_last) {
        m_timeline.hitStart = now;
      } else {
        m_timeline.hitSeconds += now - m_timeline.hitStart;
        ++m_timeline.hitBatches;
      }
    }
    if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_SEARCH_END))
      (m_last ? m_timeline.endDone : m_timeline.endArrived) = now;
    return 0;
  }

 private:
  SearchTimeline& m_timeline;
  bool m_last;
};

// Puts `first` before every registered panel and `last` after them, for
// as long as it lives.
class ListenAround {
 public:
  ListenAround(fqx::MessageTarget& first, fqx::MessageTarget& last) : m_first(first), m_last(last) {
    PanelRegistry& registry = GetPanelRegistry();
    const std::vector<fqx::MessageTargetId> panels = registry.Panels();
    for (fqx::MessageTargetId panel : panels) registry.UnregisterPanel(panel);
    registry.RegisterPanel(first.TargetId());
    for (fqx::MessageTargetId panel : panels) registry.RegisterPanel(panel);
    registry.RegisterPanel(last.TargetId());
  }
  ~ListenAround() {
    GetPanelRegistry().UnregisterPanel(m_first.TargetId());
    GetPanelRegistry().UnregisterPanel(m_last.TargetId());
  }

 private:
  fqx::MessageTarget& m_first;
  fqx::MessageTarget& m_last;
};

struct FolderToClick {
  uint32_t catalogId = 0;
  hdx::CatalogFolder* folder = nullptr;  // a catalog's root: the catalog itself
  std::wstring label;
};

void CollectFolders(hdx::CatalogFolder* folder, std::vector<hdx::CatalogFolder*>* out) {
  for (const hdx::CatalogItemPtr& child : folder->Children()) {
    if (child->m_kind != hdx::ITEM_KIND_FOLDER) continue;
    auto* sub = static_cast<hdx::CatalogFolder*>(child.get());
    out->push_back(sub);
    CollectFolders(sub, out);
  }
}

class ScaleProbeApp : public HDXApp {
 public:
  bool OnInit() override {
    if (!HDXApp::OnInit()) return false;
    m_previousPrompter = hdx::SetPrompter(&m_prompter);
    m_tick.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    m_tick.Start(10);
    CallAfter([this] { Script(); });
    return true;
  }
  int OnExit() override {
    m_tick.Stop();
    hdx::SetPrompter(m_previousPrompter);
    return HDXApp::OnExit();
  }

 private:
  void Tick() {
    const double now = Now();
    if (m_lastTick > 0) m_longestGap = std::max(m_longestGap, now - m_lastTick);
    m_lastTick = now;
  }

  // Handles events until `done` answers true; false after `seconds`.
  template <class Done>
  bool WaitFor(Done done, double seconds) {
    const double until = Now() + seconds;
    while (!done()) {
      if (Now() > until) return false;
      wxTheApp->ProcessPendingEvents();
      wxYield();
      wxMicroSleep(500);
    }
    return true;
  }
  void Settle(double seconds) {
    WaitFor([] { return false; }, seconds);
  }
  void BeginStall() {
    m_lastTick = Now();
    m_longestGap = 0;
  }
  // The longest gap so far, in ms, with the 300 ms after the step in it.
  double EndStall() {
    Settle(0.3);
    return m_longestGap * 1000;
  }

  void Command(int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(Frame());
    Frame()->ProcessWindowEvent(command);
  }

  bool Open() {
    m_prompter.file = Env("HDX_SCALE_DOCUMENT");
    BeginStall();
    const double start = Now();
    Command(hdx::ID_FILE_OPEN);
    CCatalogPane* tree = Frame()->CatalogTree();
    const bool shown = WaitFor([&] { return g_pCurrentDoc && tree->GetChildrenCount(tree->GetRootItem(), false) > 0; }, 60);
    const double seconds = Now() - start;
    std::printf("step open %.4f %.1f\n", seconds, EndStall());
    if (!shown) Note(L"the open showed no catalog");
    return shown;
  }

  // The largest folder first, then up to 12 folders spread over the
  // document, a catalog among them.
  std::vector<FolderToClick> SampleFolders() const {
    std::vector<FolderToClick> sample;
    FolderToClick largest;
    std::vector<FolderToClick> all;
    for (const hdx::CatalogPtr& catalog : g_pCurrentDoc->m_catalogs) {
      std::vector<hdx::CatalogFolder*> folders;
      CollectFolders(catalog->GetRootFolder().get(), &folders);
      for (hdx::CatalogFolder* folder : folders) {
        all.push_back({catalog->m_id, folder, catalog->m_name + L"/" + folder->GetName()});
        if (!largest.folder || folder->Children().size() > largest.folder->Children().size()) largest = all.back();
      }
    }
    if (!largest.folder) return sample;
    largest.label = L"largest";
    sample.push_back(largest);
    const size_t step = std::max<size_t>(all.size() / 12, 1);
    for (size_t i = step / 2; i < all.size(); i += step)
      if (all[i].folder != largest.folder) sample.push_back(all[i]);
    const hdx::CatalogPtr& middle = g_pCurrentDoc->m_catalogs[g_pCurrentDoc->m_catalogs.size() / 2];
    sample.push_back({middle->m_id, middle->GetRootFolder().get(), middle->m_name});
    return sample;
  }

  // The start of the file list's first paint with the folder clicked current.
  void OnListPaint(wxPaintEvent& e) {
    e.Skip();
    if (m_paintedAt < 0 && m_clicked && Frame()->FileList()->Model().CurrentFolder() == m_clicked) m_paintedAt = Now();
  }

  // Selects the folder's item in the tree, as a click does, and waits for
  // the file list to show its rows; the time in ms, -1 when it did not.
  // `*paintedMs` gets when the list began to paint that folder, -1 when not.
  double ClickFolder(const FolderToClick& target, double* paintedMs = nullptr) {
    CCatalogPane* tree = Frame()->CatalogTree();
    HDXView* list = Frame()->FileList();
    const bool isCatalog = !target.folder->m_parent;
    const wxTreeItemId item =
        isCatalog ? tree->FindCatalogItem(target.catalogId) : tree->DrillTreeItem(target.catalogId, target.folder->m_id);
    if (!item.IsOk()) return -1;
    tree->EnsureVisible(item);
    Settle(0.05);
    const long rows = static_cast<long>(target.folder->Children().size());
    // Bound after the list's own painter, so it runs first: the paint's start.
    list->GetBody()->Bind(wxEVT_PAINT, &ScaleProbeApp::OnListPaint, this);
    m_clicked = target.folder;
    m_paintedAt = -1;
    const double start = Now();
    tree->SelectItem(item);
    const bool shown =
        WaitFor([&] { return list->Model().CurrentFolder() == target.folder && list->Model().RowCount() == rows; }, 30);
    if (shown) list->Update();
    const double end = Now();
    list->GetBody()->Unbind(wxEVT_PAINT, &ScaleProbeApp::OnListPaint, this);
    m_clicked = nullptr;
    if (paintedMs) *paintedMs = m_paintedAt < 0 ? -1 : (m_paintedAt - start) * 1000;
    return shown ? (end - start) * 1000 : -1;
  }

  bool Clicks() {
    const std::vector<FolderToClick> sample = SampleFolders();
    if (sample.empty()) return false;
    for (const FolderToClick& target : sample) {
      BeginStall();
      double painted = -1;
      const double ms = ClickFolder(target, &painted);
      const double stall = EndStall();
      std::printf("click %.2f %.1f %zu %s\n", ms, stall, target.folder->Children().size(),
                  platform::EncodeOsName(target.label).c_str());
      if (painted >= 0) std::printf("painted %.2f %s\n", painted, platform::EncodeOsName(target.label).c_str());
      if (ms < 0) {
        Note(L"the file list did not show " + target.label);
        return false;
      }
    }
    // The largest folder again, for the sort.
    return ClickFolder(sample.front()) >= 0;
  }

  bool Sort() {
    HDXView* list = Frame()->FileList();
    int column = hdx::SlotOfKind(GetSys().options.FileListColumns, COL_SIZE);
    if (column < 0) column = 1;
    BeginStall();
    const double start = Now();
    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.m_col = column;
    click.SetEventObject(list);
    list->ProcessWindowEvent(click);
    list->Refresh();
    list->Update();
    const double seconds = Now() - start;
    std::printf("step sort %.4f %.1f\n", seconds, EndStall());
    return list->SortColumn() == column;
  }

  bool Search() {
    const std::wstring keyword = Env("HDX_SCALE_KEYWORD");
    double start = 0;
    SearchTimeline timeline;
    SearchListener first(timeline, false), last(timeline, true);
    const ListenAround listening(first, last);
    // Types the keyword into the dialog once it is up and presses "検索".
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      for (wxWindow* top : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<CSearchDlg*>(top);
        if (!dialog || !dialog->IsModal()) continue;
        watch.Stop();
        dialog->CallAfter([&, dialog] {
          if (auto* text = dynamic_cast<wxComboBox*>(dialog->FindWindow(CSearchDlg::IDC_TEXT))) text->SetValue(keyword);
          wxWindow* button = dialog->FindWindow(CSearchDlg::IDC_SEARCH);
          PerfControl("enable");
          BeginStall();
          start = Now();
          wxCommandEvent press(wxEVT_BUTTON, CSearchDlg::IDC_SEARCH);
          press.SetEventObject(button);
          button->GetEventHandler()->ProcessEvent(press);
        });
        return;
      }
    });
    watch.Start(5);
    Command(hdx::ID_EDIT_SEARCH);
    watch.Stop();
    if (start == 0) {
      Note(L"the search dialog did not open");
      return false;
    }
    const double closed = Now();
    CPanelFrame* panel = Frame()->ResultPanel()->Panel();
    panel->List()->Refresh();
    panel->List()->Update();
    const double end = Now();
    PerfControl("disable");
    const double seconds = end - start;
    std::printf("step search %.4f %.1f\n", seconds, EndStall());
    std::printf("hits %s\n", panel->HitLabel().utf8_str().data());
    if (timeline.begun > 0 && timeline.endDone > 0) {
      Part("search", "start", timeline.begun - start);
      Part("search", "begin", timeline.begunDone - timeline.begun);
      Part("search", "walk", timeline.endArrived - timeline.begunDone - timeline.hitSeconds);
      Part("search", "hits", timeline.hitSeconds);
      Part("search", "end", timeline.endDone - timeline.endArrived);
      Part("search", "close", closed - timeline.endDone);
      Part("search", "draw", end - closed);
      std::printf("note search: %u hit batches\n", timeline.hitBatches);
    }
    std::printf("span search %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", start, timeline.begun, timeline.begunDone,
                timeline.endArrived, timeline.endDone, closed, end);
    return true;
  }

  static void Part(const char* step, const char* part, double seconds) {
    std::printf("part %s %s %.2f\n", step, part, seconds * 1000);
  }

  bool Save() {
    m_prompter.file = Env("HDX_SCALE_SAVE");
    BeginStall();
    const double start = Now();
    Command(hdx::ID_FILE_SAVE_AS);
    const double seconds = Now() - start;
    std::printf("step save %.4f %.1f\n", seconds, EndStall());
    return true;
  }

  bool Reopen() {
    m_prompter.file = Env("HDX_SCALE_SAVE");
    const hdx::Catalog* before = g_pCurrentDoc->m_catalogs.empty() ? nullptr : g_pCurrentDoc->m_catalogs[0].get();
    BeginStall();
    const double start = Now();
    Command(hdx::ID_FILE_OPEN);
    CCatalogPane* tree = Frame()->CatalogTree();
    const bool shown = WaitFor(
        [&] {
          return g_pCurrentDoc && !g_pCurrentDoc->m_catalogs.empty() && g_pCurrentDoc->m_catalogs[0].get() != before &&
                 tree->GetChildrenCount(tree->GetRootItem(), false) > 0;
        },
        60);
    const double seconds = Now() - start;
    std::printf("step reopen %.4f %.1f\n", seconds, EndStall());
    if (!shown) Note(L"the reopen showed no catalog");
    return shown;
  }

  bool New() {
    BeginStall();
    const double start = Now();
    Command(hdx::ID_FILE_NEW);
    const double seconds = Now() - start;
    std::printf("step new %.4f %.1f\n", seconds, EndStall());
    if (g_pCurrentDoc && !g_pCurrentDoc->m_catalogs.empty()) Note(L"the new document is not empty");
    return true;
  }

  void Script() {
    if (!WaitFor([this] { return Frame() && Frame()->IsShown(); }, 30)) {
      Note(L"no main window");
      return;
    }
    Settle(0.5);
    const bool ran = Open() && Clicks() && Sort() && Search() && Save() && Reopen() && New();
    if (ran) std::printf("done\n");
    std::fflush(stdout);
    Frame()->Close(true);
  }

  ScriptPrompter m_prompter;
  hdx::Prompter* m_previousPrompter = nullptr;
  wxTimer m_tick;
  const hdx::CatalogFolder* m_clicked = nullptr;
  double m_paintedAt = -1;
  double m_lastTick = 0;
  double m_longestGap = 0;
};

wxAppConsole* CreateProbe() {
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "scale-probe");
  return new ScaleProbeApp;
}

wxAppInitializer g_probeInitializer(CreateProbe);

}  // namespace

int main(int argc, char** argv) { return wxEntry(argc, argv); }
