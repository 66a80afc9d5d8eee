// The real program at the scale of a large collection: the application,
// from a program folder of its own with a fresh home, driven through its
// main window by the scale probe (bench/scale_probe): open a document of
// N items in C catalogs through File > Open and its loading dialog, click
// the largest folder and a sample of others in the catalog tree, sort the
// largest by Size, run a keyword search through the search dialog, save it
// through File > Save As, open the saved file over it and let it go with
// File > New:
//   scale [--items N] [--catalogs C] [--largest L] [--keyword K]
// (defaults 1,000,000 items, 200 catalogs, a largest folder of 20,000 files,
// the keyword "IMG_0012"). With HDX_BENCH_KEEP=1 it also notes the moments
// of the search's parts on the monotonic clock, so a `perf record -k mono`
// of the run can be cut to them (perf report --time). Each step is set
// beside a reference tool on the same work in the same run: the open beside
// gzip -dc of the document's body, the sort beside `LC_ALL=C sort -n` of
// that folder's sizes, the search beside `grep -F -c` over every item's
// name, the save beside gzip -6 of the body, the reopen beside gzip -dc
// again (the new document has no reference: its stall is the figure).
// Prints
//   figure scale-<step> <s> s, figure scale-<step>-vs-<tool> <ratio> x,
//   figure scale-<step>-stall-ms <ms> ms  (the longest the UI thread's event
//       loop went without turning while that step ran: the window froze
//       that long),
//   figure scale-click-largest-ms, scale-click-slowest-ms (from the click to
//       the file list showing the folder's rows; the goal is 100 ms),
//   figure scale-search-part-<part>-ms, the search's time split up: start
//       (from "検索" to the panels hearing the search begin: the finder,
//       the progress dialog, the worker's threads), begin (the panels'
//       work on it), walk (the worker's, the panels' work on hits aside),
//       hits (the panels taking the hits), end (the panels' work when the
//       search ends), close (from there until the search dialog is gone),
//       draw (the result list painted). The UI thread's loop paints what
//       is due whenever it turns, so a paint counts in the part it ran in.
// The probe runs under xvfb-run when there is no display.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "platform/codepage.h"
#include "support/bench_tools.h"
#include "support/large_document.h"
#include "support/program_run.h"

namespace {

void Figure(const std::string& name, double value, const char* unit) {
  std::printf("figure %s %.6g %s\n", name.c_str(), value, unit);
}

void Ratio(const std::string& name, double ours, double tool) {
  if (ours > 0 && tool > 0) Figure(name, ours / tool, "x");
}

#ifdef HDX_SCALE_PROBE
// Every item's name, one a line, for grep; the sizes of the largest
// folder's files, one a line, for sort.
void WriteReferenceLists(HDXDoc& doc, const std::string& names, const std::string& sizes) {
  std::ofstream nameList(names, std::ios::binary), sizeList(sizes, std::ios::binary);
  const hdx::CatalogFolder* largest = nullptr;
  std::vector<const hdx::CatalogFolder*> pending;
  for (const hdx::CatalogPtr& catalog : doc.m_catalogs) pending.push_back(catalog->GetRootFolder().get());
  while (!pending.empty()) {
    const hdx::CatalogFolder* folder = pending.back();
    pending.pop_back();
    if (folder->m_parent && (!largest || folder->Children().size() > largest->Children().size())) largest = folder;
    for (const hdx::CatalogItemPtr& child : folder->Children()) {
      nameList << platform::EncodeOsName(child->GetName()) << '\n';
      if (child->m_kind == hdx::ITEM_KIND_FOLDER) pending.push_back(static_cast<const hdx::CatalogFolder*>(child.get()));
    }
  }
  if (largest)
    for (const hdx::CatalogItemPtr& child : largest->Children()) sizeList << child->m_size << '\n';
}

struct ProbeReport {
  struct Step {
    double seconds = -1;
    double stallMs = -1;
  };
  std::vector<std::pair<std::string, Step>> steps;
  double largestClickMs = -1, slowestClickMs = -1, clickStallMs = -1;
  std::string slowestClick;
  std::string hits;
  std::vector<std::pair<std::string, double>> parts;  // "<step>-part-<name>", ms
  std::string searchSpan;
  bool done = false;

  Step Of(const std::string& name) const {
    for (const auto& [n, step] : steps)
      if (n == name) return step;
    return {};
  }
};

ProbeReport ReadProbe(const std::string& output) {
  ProbeReport report;
  std::ifstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "step") {
      std::string name;
      ProbeReport::Step step;
      words >> name >> step.seconds >> step.stallMs;
      report.steps.emplace_back(name, step);
    } else if (kind == "click") {
      std::string what;
      double ms = -1, stall = -1;
      size_t rows = 0;
      words >> ms >> stall >> rows;
      std::getline(words >> std::ws, what);
      std::printf("note click %s (%zu rows): %.1f ms, stall %.0f ms\n", what.c_str(), rows, ms, stall);
      if (what == "largest") report.largestClickMs = ms;
      if (ms > report.slowestClickMs) {
        report.slowestClickMs = ms;
        report.slowestClick = what;
      }
      report.clickStallMs = std::max(report.clickStallMs, stall);
    } else if (kind == "painted") {
      std::string what;
      double ms = -1;
      words >> ms;
      std::getline(words >> std::ws, what);
      std::printf("note click %s: the file list began to paint its rows after %.1f ms\n", what.c_str(), ms);
    } else if (kind == "part") {
      std::string step, name;
      double ms = -1;
      words >> step >> name >> ms;
      report.parts.emplace_back(step + "-part-" + name, ms);
    } else if (kind == "span") {
      std::string step;
      words >> step;
      if (step == "search") std::getline(words >> std::ws, report.searchSpan);
    } else if (kind == "hits") {
      std::getline(words >> std::ws, report.hits);
    } else if (kind == "note") {
      std::printf("note probe: %s\n", line.substr(5).c_str());
    } else if (kind == "done") {
      report.done = true;
    }
  }
  return report;
}

// The count grep -c printed; -1 when it did not run.
long CountLine(const std::string& path) {
  std::ifstream in(path);
  long count = -1;
  in >> count;
  return count;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  uint64_t items = 1000000, catalogs = 200, largest = 20000;
  std::string keyword = "IMG_0012";
  bench::OptionParser options("scale [--items N] [--catalogs C] [--largest L] [--keyword K]");
  options.Add("--items", &items);
  options.Add("--catalogs", &catalogs);
  options.Add("--largest", &largest);
  options.Add("--keyword", &keyword);
  if (!options.Parse(argc, argv)) return 2;
  bench::PrintMachine();
#ifndef HDX_SCALE_PROBE
  std::printf("scale: built without the program (no GUI)\n");
  return 0;
#else
  const bench::ScratchDir scratch("hdx-bench-scale");
  const std::string& folder = scratch.Path();
  if (folder.empty()) return 1;
  const std::string document = folder + "/large.hdxc", saved = folder + "/saved.hdxc";
  const std::string names = folder + "/names.txt", sizes = folder + "/sizes.txt";
  bench::GzipTimes gzip;
  {
    std::unique_ptr<HDXDoc> doc = bench::MakeLargeDocument(items, static_cast<uint32_t>(catalogs), largest);
    WriteReferenceLists(*doc, names, sizes);
    const bench::SavedDocument body = bench::SaveLargeDocument(*doc, document);
    if (!body.ok) return 1;
    doc.reset();
    gzip = bench::TimeGzip(body.uncompressed, folder);
    std::filesystem::remove(body.uncompressed);
  }
  const double sortTool = bench::RunTimed({"env", "LC_ALL=C", "sort", "-n", sizes});
  const std::string grepCount = folder + "/grep.out";
  const double grepTool = bench::RunTimed({"env", "LC_ALL=C", "grep", "-F", "-c", "--", keyword, names}, grepCount);

  const std::vector<std::string> run = bench::PrepareProgram(folder, HDX_SCALE_PROBE, "");
  if (run.empty()) return 1;
  setenv("HDX_SCALE_DOCUMENT", document.c_str(), 1);
  setenv("HDX_SCALE_SAVE", saved.c_str(), 1);
  setenv("HDX_SCALE_KEYWORD", keyword.c_str(), 1);
  const std::string output = folder + "/probe.out";
  if (bench::RunTimed(run, output, true) < 0) std::printf("note: the program did not exit cleanly\n");
  const ProbeReport report = ReadProbe(output);

  const auto step = [&](const std::string& name, const std::string& tool, double toolSeconds) {
    const ProbeReport::Step s = report.Of(name);
    if (s.seconds < 0) return;
    Figure("scale-" + name, s.seconds, "s");
    if (!tool.empty()) Ratio("scale-" + name + "-vs-" + tool, s.seconds, toolSeconds);
    Figure("scale-" + name + "-stall-ms", s.stallMs, "ms");
  };
  step("open", "gzip-dc", gzip.decompress);
  if (report.largestClickMs >= 0) Figure("scale-click-largest-ms", report.largestClickMs, "ms");
  if (report.slowestClickMs >= 0) {
    std::printf("note slowest click: %s\n", report.slowestClick.c_str());
    Figure("scale-click-slowest-ms", report.slowestClickMs, "ms");
    Figure("scale-click-stall-ms", report.clickStallMs, "ms");
  }
  step("sort", "sort", sortTool);
  step("search", "grep-F", grepTool);
  for (const auto& [name, ms] : report.parts)
    if (name.starts_with("search-")) Figure("scale-" + name + "-ms", ms, "ms");
  const char* keep = std::getenv("HDX_BENCH_KEEP");
  if (keep && std::string(keep) == "1" && !report.searchSpan.empty())
    std::printf(
        "note search: start, begin, begun, end, ended, closed, drawn at %s on the monotonic clock (perf "
        "report --time FROM,TO)\n",
        report.searchSpan.c_str());
  std::printf("note search: the result panel shows \"%s\"; grep -F -c counts %ld\n", report.hits.c_str(),
              CountLine(grepCount));
  step("save", "gzip-6", gzip.compress);
  step("reopen", "gzip-dc", gzip.decompress);
  step("new", "", 0);
  std::error_code ec;
  if (!std::filesystem::exists(saved, ec)) std::printf("note: the save wrote no file\n");
  return report.done ? 0 : 1;
#endif
}
