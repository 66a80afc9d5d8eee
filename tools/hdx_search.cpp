// hdx-search [--mode plain|wildcard|regex] [--icase] [--no-iwidth] [--catalogs]
//            {FILE.hdxc | --scan DIR [--save FILE.hdxc]} TEXT
// hdx-search --query {FILE.hdxc | --scan DIR [--save FILE.hdxc]} TEXT
//
// Searches a catalog document, or a folder first scanned into a catalog
// (metadata only, with the catalog values hdx-scan gives; named after the
// folder; with --save added to FILE.hdxc as hdx-scan adds it, the search
// still covering the folder alone), with the switches a first start
// searches with (names, files, folders, archives and their insides, width
// ignored, case counted) changed by the options, through the same worker
// the search dialog runs. Prints one line per hit in delivery order: the
// catalog's name, a TAB and the item's path below the catalog root joined
// by "/"; for --catalogs, the catalog's name alone. A text the search
// refuses prints "検索文字が不正です" on standard error; exit 1. A document
// that cannot be opened or a scan that fails: exit 1; a bad command line,
// an empty --scan or --save among them: 2.
// Memory that runs out prints "hdx-search: メモリが足りません" on standard
// error instead of the hits; exit 1.
//
// With --query the TEXT is a query, run by the query search's worker (a
// query that begins with CATALOG finds catalogs, printed as --catalogs
// prints them); the keyword switches do not apply to it. A query that does
// not parse prints "構文エラー" on standard error; exit 1.

#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Main/HDXSys.h"
#include "Main/SearchSettingsIni.h"
#include "SaveLoad/DocumentController.h"
#include "Search/QueryParser.h"
#include "Search/QuerySearchThread.h"
#include "Search/SearchRequest.h"
#include "Search/SearchThread.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "platform/codepage.h"
#include "support/HeadlessDocument.h"
#include "support/HeadlessScan.h"
#include "support/HeadlessSearch.h"
#include "support/StandardOutput.h"
#include "util/NoMemoryText.h"

namespace {

struct CommandLine {
  int32_t mode = SearchSettings::kModePlain;
  bool ignoreCase = false;
  bool ignoreWidth = true;
  bool catalogs = false;
  bool query = false;
  bool keywordSwitches = false;  // any of the four above given
  std::string document;  // FILE.hdxc
  std::string scan;      // --scan DIR
  std::string save;      // --save FILE.hdxc
  std::string text;
};

constexpr char kUsage[] =
    "usage: hdx-search [--mode plain|wildcard|regex] [--icase] [--no-iwidth] [--catalogs]\n"
    "                  {FILE.hdxc | --scan DIR [--save FILE.hdxc]} TEXT\n"
    "       hdx-search --query {FILE.hdxc | --scan DIR [--save FILE.hdxc]} TEXT\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool Parse(int argc, char** argv, CommandLine* line) {
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--mode" && hasValue) {
      line->keywordSwitches = true;
      const std::string mode = argv[++i];
      if (mode == "plain")
        line->mode = SearchSettings::kModePlain;
      else if (mode == "wildcard")
        line->mode = SearchSettings::kModeWildcard;
      else if (mode == "regex")
        line->mode = SearchSettings::kModeRegex;
      else
        return false;
    } else if (arg == "--icase") {
      line->ignoreCase = line->keywordSwitches = true;
    } else if (arg == "--no-iwidth") {
      line->ignoreWidth = false;
      line->keywordSwitches = true;
    } else if (arg == "--catalogs") {
      line->catalogs = line->keywordSwitches = true;
    } else if (arg == "--query") {
      line->query = true;
    } else if ((arg == "--scan" || arg == "--save") && hasValue) {
      // An empty one is an unset variable in a script, never a request.
      (arg == "--scan" ? line->scan : line->save) = argv[++i];
      if (argv[i][0] == '\0') return false;
    } else if (arg == "--") {
      for (++i; i < argc; ++i) rest.push_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return false;
    } else {
      rest.push_back(arg);
    }
  }
  if (line->query && line->keywordSwitches) return false;
  // Either a document and the text, or a scanned folder and the text.
  if (line->scan.empty()) {
    if (rest.size() != 2 || !line->save.empty()) return false;
    line->document = rest[0];
    line->text = rest[1];
  } else {
    if (rest.size() != 1) return false;
    line->text = rest[0];
  }
  return true;
}

std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `*saved` tells whether the scan was saved as --save asked.
bool LoadDocument(const CommandLine& line, HDXDoc& doc, bool* saved) {
  if (line.scan.empty()) return hdxtool::OpenDocumentOrSay(doc, line.document, "hdx-search");
  // An existing document takes the catalog beside its own, as hdx-scan
  // adds it; one that does not open is refused before the scan.
  hdx::DocumentController controller(doc);
  if (!line.save.empty() && !hdxtool::OpenDocumentToChangeOrSay(controller, line.save, "hdx-search")) return false;
  // Made as hdx-scan makes it, so its volume, root, time and sizes are
  // there, and without the lock file and temporaries of the document it
  // goes into.
  hdxtool::ScanSettings settings;
  settings.document = line.save;
  const hdxtool::ScanResult scan =
      hdxtool::ScanFolderInto(doc, line.scan, hdx::MakeCatalog::MetadataOnlyPreset(), false, std::wstring(), settings);
  if (!scan.ok()) {
    std::fprintf(stderr, "hdx-search: cannot scan %s\n", line.scan.c_str());
    // What the program refused, or why the mounts could not be read.
    if ((scan.end == hdxtool::ScanEnd::kStopped || scan.end == hdxtool::ScanEnd::kNoDrive) && !scan.why.empty())
      std::fprintf(stderr, "%s\n", platform::EncodeOsName(scan.why).c_str());
    return false;
  }
  scan.catalog->m_name = platform::DecodeOsName(BaseName(line.scan));
  if (!line.save.empty() && !hdxtool::SaveDocumentOrSay(controller, line.save, "hdx-search")) return false;
  *saved = !line.save.empty();
  // The search covers the scanned folder alone.
  std::vector<uint32_t> others;
  for (const hdx::CatalogPtr& catalog : doc.m_catalogs)
    if (catalog != scan.catalog) others.push_back(catalog->m_id);
  for (uint32_t id : others) doc.RemoveCatalog(id);
  return true;
}

void PrintHits(const hdxtool::HeadlessSearch& search) {
  for (void* hit : search.hits) {
    if (search.catalogHits) {
      const auto* catalog = static_cast<const hdx::Catalog*>(hit);
      std::printf("%s\n", platform::EncodeOsName(catalog->m_name).c_str());
    } else {
      const auto* item = static_cast<const hdx::CatalogItem*>(hit);
      const std::wstring catalog = item->m_catalog ? item->m_catalog->m_name : std::wstring();
      std::printf("%s\t%s\n", platform::EncodeOsName(catalog).c_str(),
                  platform::EncodeOsName(item->GetPath(L'/')).c_str());
    }
  }
}

int NoMemory() {
  std::fprintf(stderr, "hdx-search: %s\n", platform::EncodeOsName(hdx::kNoMemoryText).c_str());
  return 1;
}

// Runs the search of the command line; the exit status. `*saved` as
// LoadDocument tells it.
int Search(const CommandLine& line, bool* saved) {
  const std::wstring text = platform::DecodeOsName(line.text);
  SearchRequest request;
  // The text is checked before anything is read, as the dialogs do.
  if (line.query) {
    ParsedQuery parsed;
    if (!QuerySearch(parsed, QueryTextForParsing(text))) {
      std::fprintf(stderr, "%s\n", platform::EncodeOsName(kQuerySyntaxErrorText).c_str());
      return 1;
    }
  } else {
    SearchSettings settings;
    SetStartSearchSettings(settings);
    settings.m_mode = line.mode;
    settings.m_text = text;
    settings.m_options.m_switches[SearchOptions::kIgnoreCase] = line.ignoreCase;
    settings.m_options.m_switches[SearchOptions::kIgnoreWidth] = line.ignoreWidth;
    settings.m_options.m_switches[SearchOptions::kTargetCatalogs] = line.catalogs;
    if (!CreateFinder(request, settings)) {
      std::fprintf(stderr, "%s\n", platform::EncodeOsName(kInvalidSearchTextMessage).c_str());
      return 1;
    }
  }

  hdxtool::HeadlessDocumentFile files;
  HDXDoc doc;
  if (!LoadDocument(line, doc, saved)) return 1;

  hdxtool::HeadlessSearch search;
  bool done, outOfMemory;
  if (line.query) {
    CQuerySearchThread worker(search.Bridge(), search.Dialog());
    worker.m_document = &doc;
    worker.SetQuery(text);
    done = search.Run(worker);
    outOfMemory = worker.OutOfMemory();
  } else {
    request.m_document = &doc;
    CSearchThread worker(search.Bridge(), search.Dialog());
    worker.SetRequest(request);
    done = search.Run(worker);
    outOfMemory = worker.OutOfMemory();
  }
  if (outOfMemory || search.OutOfMemory()) return NoMemory();
  PrintHits(search);
  doc.OnCloseDocument();
  return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return hdxtool::CheckStandardOutput("hdx-search", 0);
  }
  CommandLine line;
  if (!Parse(argc, argv, &line)) return Usage();
  // The loader's message names the library and says why it failed.
  std::string loadError;
  if (!libfqx_onig::LoadOniguruma(libfqx_onig::kOnigurumaLibraryName, &loadError)) {
    std::fprintf(stderr, "hdx-search: %s\n", loadError.c_str());
    return 1;
  }
  if (!GetSys().SetupTempFolder()) {
    std::fprintf(stderr, "hdx-search: no temporary folder\n");
    return 1;
  }

  // Returning runs the exit's clean-up of the private folder; an exception
  // let out would abort without it.
  int status;
  bool saved = false;
  try {
    status = Search(line, &saved);
  } catch (const std::bad_alloc&) {
    status = NoMemory();
  }
  libfqx_onig::UnloadOniguruma();  // after every pattern is gone
  return hdxtool::CheckStandardOutput("hdx-search", status, saved ? line.save : std::string());
}
