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

#include "App/Announcements.h"
#include "App/RecentFileList.h"
#include "Catalog/HDXDoc.h"
#include "Main/IniFile.h"
#include "platform/codepage.h"
#include "support/bench_tools.h"
#include "support/large_document.h"

namespace {

void Figure(const char* name, double value, const char* unit) { std::printf("figure %s %.6g %s\n", name, value, unit); }

#ifdef HDX_STARTUP_PROBE
// The settings a returning user has: notices read, the document most
// recent (reopening it at start is on by default).
bool WriteSettings(const std::string& configHome, const std::string& document) {
  const std::filesystem::path folder = std::filesystem::path(configHome) / "Fernquill" / "Harrowdex";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return false;
  IniFile ini;
  hdx::MarkAnnouncementsRead(ini);
  hdx::SaveRecentFiles(ini, {platform::DecodeOsName(document)});
  return ini.Save(platform::DecodeOsName((folder / "Harrowdex.ini").string()));
}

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
    double gzipDc = -1;
    if (bench::OnPath("gzip")) {
      const std::string gz = folder + "/body.gz";
      if (bench::RunTimed({"gzip", "-6", "-c", saved.uncompressed}, gz) > 0) gzipDc = bench::RunTimed({"gzip", "-dc", gz});
      std::filesystem::remove(gz);
    }
    std::filesystem::remove(saved.uncompressed);
    if (gzipDc > 0) Figure("startup-reference-gzip-dc-seconds", gzipDc, "s");

    // The settings search begins in the program folder: a folder of its own
    // holds the program, and the home folders are new.
    const std::string program = folder + "/program/Harrowdex";
    std::error_code ec;
    std::filesystem::create_directories(folder + "/program", ec);
    std::filesystem::copy_file(HDX_STARTUP_PROBE, program, ec);
    if (ec) return 1;
    for (const char* sub : {"home", "config", "data", "tmp"}) std::filesystem::create_directories(folder + "/" + sub, ec);
    if (!WriteSettings(folder + "/config", document)) return 1;
    setenv("HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    std::vector<std::string> run = {program};
    if (!std::getenv("DISPLAY")) {
      if (!bench::OnPath("xvfb-run")) {
        std::printf("startup: no display and no xvfb-run\n");
        return 0;
      }
      run = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "env", "GDK_BACKEND=x11", program};
    }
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
