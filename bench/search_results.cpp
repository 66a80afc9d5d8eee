// The search-result panel with a million hits, on a real window.
//
//   search_results [--items N] [--runs N]
//
// A document of N items (default 1,000,000: 1,000 folders of files with
// random names) is searched for "*" in their names by the real worker under
// its progress dialog into a shown CPanelFrame. Timed:
//   show       from WM_APP_SEARCH_BEGIN to the list painted with "Hit: N";
//   sort-name  a click on the Name column until the list is repainted;
//   sort-path  the same on the Path column;
//   repaint    one repaint after jumping to the middle row.
// Show and sort are set beside `LC_ALL=C sort` of the same names and paths,
// one a line, read from the page cache. Each time is the best of --runs
// (default 3).
//
// Showing is also split into its steps, each printed as `figure
// show-step-<step>-s` for the best run: `search` (the worker and the
// progress dialog, hits aside), `hits` (the panel taking the hit batches),
// `end` (the panel's work when the search ends: the longest texts of the
// fitted columns, the status texts), `close` (the dialog going), `paint`;
// and `idle-fit`, the column widths measured while idle after the show
// (not part of it).
//
// Prints `figure search-results-show-1m-s`, `figure show-1m-vs-sort`,
// `figure sort-name-1m-vs-sort`, `figure sort-path-1m-vs-sort` and
// `figure repaint-ms` (ratios below 1: we are faster). Needs a display
// (scripts/bench runs it under xvfb-run).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Main/PanelRegistry.h"
#include "Search/SearchRequest.h"
#include "Search/SearchingDlg.h"
#include "View/PanelFrame.h"
#include "View/PanelListCtrl.h"
#include "View/SearchResultPanel.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "support/bench_tools.h"
#include "ui/WxMessageBridge.h"

namespace {

std::wstring RandomName(std::mt19937_64& random, uint64_t i) {
  static const wchar_t* const kExtensions[] = {L".jpg", L".txt", L".mp3", L".doc", L""};
  wchar_t buffer[64];
  std::swprintf(buffer, std::size(buffer), L"%c%llx-%llu%ls", static_cast<wchar_t>(L'A' + random() % 58),
                static_cast<unsigned long long>(random() % 0xFFFFFF), static_cast<unsigned long long>(i),
                kExtensions[random() % 5]);
  return buffer;
}

// When the panel's search messages came and how long it took over them.
struct Timeline {
  double begun = 0;
  double hitStart = 0, hitSeconds = 0;
  double endArrived = 0, endDone = 0;
};

// One probe registered before the panel hears each message first, one
// registered after it hears it once the panel is done with it.
class Probe : public fqx::MessageTarget {
 public:
  Probe(Timeline& timeline, bool afterPanel) : m_timeline(timeline), m_after(afterPanel) { RegisterPanel(TargetId()); }
  ~Probe() override { GetPanelRegistry().UnregisterPanel(TargetId()); }
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) override {
    const double now = bench::Now();
    if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_SEARCH_BEGIN) && !m_after) m_timeline = Timeline{now};
    if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_SEARCH_HIT)) {
      if (m_after)
        m_timeline.hitSeconds += now - m_timeline.hitStart;
      else
        m_timeline.hitStart = now;
    }
    if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_SEARCH_END)) (m_after ? m_timeline.endDone : m_timeline.endArrived) = now;
    return 0;
  }

 private:
  Timeline& m_timeline;
  bool m_after;
};

struct ShowSteps {
  double search = -1, hits = -1, end = -1, close = -1, paint = -1, idleFit = -1;
};

double BestOf(int runs, const std::function<double()>& once) {
  double best = -1;
  for (int r = 0; r < runs; ++r) {
    const double t = once();
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void Ratio(const char* name, double ours, double tool) {
  if (ours < 0 || tool <= 0) {
    std::printf("note %s: no comparison (sort did not run)\n", name);
    return;
  }
  std::printf("figure %s-vs-sort %.3f x\n", name, ours / tool);
}

void Paint(CPanelFrame* panel) {
  panel->List()->GetBody()->Refresh();
  panel->List()->GetBody()->Update();
}

int Column(const hdx::ColumnSetting& columns, ColumnKind kind) {
  for (int c = 0; c < COLUMN_KIND_COUNT; ++c)
    if (columns.m_columns[c] == kind) return c;
  return -1;
}

void ClickColumn(CPanelFrame* panel, int column) {
  wxListEvent event(wxEVT_LIST_COL_CLICK, CPanelListCtrl::IDC_LIST);
  event.m_col = column;
  event.SetEventObject(panel->List());
  panel->List()->ProcessWindowEvent(event);
}

int Run(int argc, char** argv) {
  uint64_t items = 1000000;
  int runs = 3;
  bench::OptionParser options("search_results [--items N] [--runs N]");
  options.Add("--items", &items);
  options.Add("--runs", &runs);
  if (!options.Parse(argc, argv)) return 2;
  bench::PrintMachine();

  HDXDoc doc;
  g_pCurrentDoc = &doc;
  hdx::CatalogPtr catalog = doc.CreateCatalog();
  catalog->m_name = L"Archive";
  doc.AddCatalog(catalog);
  std::mt19937_64 random(42);
  bench::ScratchDir scratch("hdx-search-results");
  const std::string names = scratch.Path() + "/names.txt", paths = scratch.Path() + "/paths.txt";
  {
    std::ofstream nameList(names, std::ios::binary), pathList(paths, std::ios::binary);
    const uint64_t perFolder = 1000;
    hdx::CatalogFolder* folder = nullptr;
    std::wstring folderName;
    for (uint64_t i = 0; i < items; ++i) {
      if (i % perFolder == 0) {
        auto made = std::make_shared<hdx::CatalogFolder>();
        folderName = RandomName(random, i);
        made->SetName(folderName);
        folder = made.get();
        catalog->GetRootFolder()->AddChild(made, catalog->NewItemId());
      }
      auto file = std::make_shared<hdx::CatalogItem>();
      const std::wstring name = RandomName(random, i);
      file->SetName(name);
      file->m_size = i;
      file->m_properties |= hdx::ITEM_PROP_SIZE;
      folder->AddChild(file, catalog->NewItemId());
      nameList << platform::EncodeOsName(name) << '\n';
      pathList << platform::EncodeOsName(folderName + L"/" + name) << '\n';
    }
  }

  VantrelSys& sys = GetSys();
  sys.options.SearchResultShowToolBar = 1;
  hdx::WxMessageBridge bridge;
  GetPanelRegistry().SetBridge(&bridge);
  Timeline timeline;
  Probe before(timeline, false);
  auto* frame = new wxFrame(nullptr, wxID_ANY, L"search results", wxDefaultPosition, wxSize(1000, 700));
  auto* results = new CSearchResultPanel(frame);
  CPanelFrame* panel = results->Panel();
  Probe after(timeline, true);
  panel->OnSettingsChanged();
  frame->Show();
  wxTheApp->Yield();

  SearchSettings settings;
  settings.m_text = L"*";
  settings.m_mode = SearchSettings::kModeWildcard;
  settings.m_options.m_switches[SearchOptions::kFiles] = 1;
  settings.m_options.m_switches[SearchOptions::kArchives] = 1;
  settings.m_options.Column(COL_NAME) = 1;
  SearchRequest request;
  request.m_document = &doc;
  if (!CreateFinder(request, settings)) return 1;

  const std::wstring expected = L"Hit: " + std::to_wstring(items);
  ShowSteps steps;
  const double show = BestOf(runs, [&] {
    if (!RunSearch(frame, bridge, request)) return -1.0;
    const double closed = bench::Now();
    Paint(panel);
    const double painted = bench::Now();
    if (panel->HitLabel() != expected) return -1.0;
    // The widths measured while idle, after the show.
    while (!panel->ItemColumnsFitted()) wxTheApp->Yield(true);
    const double fitted = bench::Now();
    const double total = painted - timeline.begun;
    if (steps.search < 0 || total < steps.search + steps.hits + steps.end + steps.close + steps.paint) {
      steps.hits = timeline.hitSeconds;
      steps.search = timeline.endArrived - timeline.begun - timeline.hitSeconds;
      steps.end = timeline.endDone - timeline.endArrived;
      steps.close = closed - timeline.endDone;
      steps.paint = painted - closed;
      steps.idleFit = fitted - painted;
    }
    return total;
  });
  const double sortNames = BestOf(runs, [&] { return bench::RunTimed({"env", "LC_ALL=C", "sort", names}); });
  const double sortPaths = BestOf(runs, [&] { return bench::RunTimed({"env", "LC_ALL=C", "sort", paths}); });

  const hdx::ColumnSetting& columns = sys.options.SearchResultColumns;
  const auto timeSort = [&](int column) {
    return BestOf(runs, [&] {
      const double start = bench::Now();
      ClickColumn(panel, column);
      Paint(panel);
      return bench::Now() - start;
    });
  };
  const int nameColumn = Column(columns, COL_NAME), pathColumn = Column(columns, COL_PATH);
  const double sortName = nameColumn >= 0 ? timeSort(nameColumn) : -1;
  const double sortPath = pathColumn >= 0 ? timeSort(pathColumn) : -1;

  panel->List()->ScrollToItem(static_cast<long>(items / 2));
  const double repaint = BestOf(runs, [&] {
    const double start = bench::Now();
    Paint(panel);
    return bench::Now() - start;
  });

  std::printf("figure search-results-show-1m-s %.3f s\n", show);
  std::printf("figure show-step-search-s %.3f s\n", steps.search);
  std::printf("figure show-step-hits-s %.3f s\n", steps.hits);
  std::printf("figure show-step-end-s %.3f s\n", steps.end);
  std::printf("figure show-step-close-s %.3f s\n", steps.close);
  std::printf("figure show-step-paint-s %.3f s\n", steps.paint);
  std::printf("figure show-step-idle-fit-s %.3f s\n", steps.idleFit);
  Ratio("show-1m", show, sortNames);
  std::printf("figure search-results-sort-name-s %.3f s\n", sortName);
  Ratio("sort-name-1m", sortName, sortNames);
  std::printf("figure search-results-sort-path-s %.3f s\n", sortPath);
  Ratio("sort-path-1m", sortPath, sortPaths);
  std::printf("figure repaint-ms %.1f ms\n", repaint * 1000);

  frame->Destroy();
  wxTheApp->Yield();
  GetPanelRegistry().SetBridge(nullptr);
  g_pCurrentDoc = nullptr;
  return show < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  wxApp::SetInstance(new wxApp());
  // The toolkit sees only the program's name: the options are ours.
  int wxArgc = 1;
  if (!wxEntryStart(wxArgc, argv)) {
    std::fprintf(stderr, "search_results: no display\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  const int status = Run(argc, argv);
  wxEntryCleanup();
  return status;
}
