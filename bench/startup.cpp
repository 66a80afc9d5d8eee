// Start-up with a large document: the real program's start, from a program
// folder of its own with a fresh home, reopening the most recent document
// (a catalog document of 1,000,000 items) until the file list shows its
// first catalog, beside gzip -dc of a gzip of the document's uncompressed
// body in the same run:
//   startup [--items N]
// The program is the start-up probe (the application with a watch on the
// file list), run under xvfb-run when there is no display.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "support/bench_tools.h"
#include "support/large_document.h"
#include "support/program_run.h"

namespace {

void Figure(const char* name, double value, const char* unit) { std::printf("figure %s %.6g %s\n", name, value, unit); }

#ifdef HDX_STARTUP_PROBE
// The probe's "shown <seconds>" line; -1 when it has none.
double ShownSeconds(const std::string& output) {
  std::ifstream in(output);
  std::string word;
  double seconds = -1;
  while (in >> word)
    if (word == "shown") in >> seconds;
  return seconds;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  uint64_t items = 1000000;
  bench::OptionParser options("startup [--items N]");
  options.Add("--items", &items);
  if (!options.Parse(argc, argv)) return 2;
  bench::PrintMachine();
#ifndef HDX_STARTUP_PROBE
  std::printf("startup: built without the program (no GUI)\n");
  return 0;
#else
  const bench::ScratchDir scratch("hdx-bench-startup");
  const std::string& folder = scratch.Path();
  if (folder.empty()) return 1;
  const std::string document = folder + "/large.hdxc";
  {
    std::unique_ptr<HDXDoc> doc = bench::MakeLargeDocument(items);
    const bench::SavedDocument saved = bench::SaveLargeDocument(*doc, document);
    if (!saved.ok) return 1;
    doc.reset();
    const double gzipDc = bench::TimeGzip(saved.uncompressed, folder).decompress;
    std::filesystem::remove(saved.uncompressed);
    if (gzipDc > 0) Figure("startup-reference-gzip-dc-seconds", gzipDc, "s");

    // Reopening the most recent document at start is on by default.
    const std::vector<std::string> run = bench::PrepareProgram(folder, HDX_STARTUP_PROBE, document);
    if (run.empty()) return 1;
    const std::string output = folder + "/probe.out";
    if (bench::RunTimed(run, output, true) < 0) return 1;
    const double shown = ShownSeconds(output);
    if (shown < 0) return 1;
    Figure("startup-seconds", shown, "s");
    if (gzipDc > 0) Figure("startup-vs-gzip-dc", shown / gzipDc, "x");
  }
  return 0;
#endif
}
