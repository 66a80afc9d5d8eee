// The keyword search workers over a large document in memory, beside grep
// over listings of the same items, in the same run:
//
//   search [--items N] [--catalogs N] [--runs N] [--threads N]
//
// N items (default 1,000,000) with realistic names in --catalogs catalogs
// (default 100) are written as two listings, one name and one path per
// line. Each figure times the whole worker run, hits delivered to a panel,
// against the tool's run over the listing; the hit counts must be equal or
// the run fails. Each time is the best of --runs (default 3).
//
// (a) keyword AND of two words beside `grep -F a | grep -F b`
// (b) a wildcard beside `grep -i -E` of its anchored equivalent
// (c) a regular expression beside `grep -E`
// (d) the query search of `$.Path FIND "photos/" $.Name LIKE "*.jpg"`
//     beside `grep -E` of its equivalent over the paths
// (e) items per second of the keyword AND on one thread
// (f) 6,000 blank-separated "*" in wildcard mode over 25,774 items (fewer
//     when --items is smaller): each distinct operand is tested once per
//     text, so this costs about one mask's test per item
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Main/SearchSettingsIni.h"
#include "Search/QuerySearchThread.h"
#include "Search/SearchRequest.h"
#include "Search/SearchThread.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "platform/codepage.h"
#include "support/HeadlessSearch.h"
#include "support/bench_tools.h"

namespace {

struct Options {
  uint64_t items = 1000000;
  uint64_t catalogs = 100;
  int runs = 3;
  unsigned threads = 0;  // one per processor
};

bool ParseOptions(int argc, char** argv, Options* options) {
  bench::OptionParser parser("search [--items N] [--catalogs N] [--runs N] [--threads N]");
  int threads = 0;
  parser.Add("--items", &options->items);
  parser.Add("--catalogs", &options->catalogs);
  parser.Add("--runs", &options->runs);
  parser.Add("--threads", &threads);
  if (!parser.Parse(argc, argv)) return false;
  options->catalogs = std::max<uint64_t>(1, options->catalogs);
  options->runs = std::max(1, options->runs);
  options->threads = static_cast<unsigned>(threads);
  return options->items > 0 || parser.Usage();
}

// Names as disks hold them: camera pictures, travel pictures named by
// place and year, music by artist and album, documents, videos, source
// trees, Japanese names among them.
class NameMaker {
 public:
  explicit NameMaker(uint64_t seed) : m_gen(seed) {}

  std::wstring TopFolder() { return Pick(kTops); }
  std::wstring Folder(const std::wstring& top) {
    if (IsPhotos(top)) return Year() + L"-" + Two(1 + Below(12)) + L" " + Pick(kPlaces);
    if (top == L"Music" || top == L"音楽") return Pick(kArtists);
    if (top == L"Videos") return Pick(kPlaces) + L" " + Year();
    if (top == L"Projects") return Pick(kProjects);
    return Pick(kDocFolders) + L" " + Year();
  }
  std::wstring File(const std::wstring& top, const std::wstring& folder) {
    wchar_t buf[128];
    if (IsPhotos(top)) {
      switch (Below(5)) {
        case 0: std::swprintf(buf, 128, L"IMG_%04u.JPG", Below(10000)); break;
        case 1: std::swprintf(buf, 128, L"DSC%05u.jpg", Below(100000)); break;
        case 2:  // "2011-04 Kyoto": "Kyoto 2011 023.jpg"
          std::swprintf(buf, 128, L"%ls %ls %03u.jpg", folder.substr(8).c_str(), folder.substr(0, 4).c_str(),
                        Below(1000));
          break;
        case 3: std::swprintf(buf, 128, L"写真 %ls %03u.jpg", Year().c_str(), Below(1000)); break;
        default: std::swprintf(buf, 128, L"IMG_%04u.MOV", Below(10000)); break;
      }
    } else if (top == L"Music" || top == L"音楽") {
      std::swprintf(buf, 128, L"%02u %ls %ls.%ls", 1 + Below(20), Pick(kWords).c_str(), Pick(kWords).c_str(),
                    Below(3) ? L"mp3" : L"flac");
    } else if (top == L"Videos") {
      if (Below(2))
        std::swprintf(buf, 128, L"%ls %ls.mp4", Pick(kPlaces).c_str(), Year().c_str());
      else
        std::swprintf(buf, 128, L"VTS_%02u_%u.VOB", Below(10), Below(10));
    } else if (top == L"Projects") {
      std::swprintf(buf, 128, L"%ls_%u.%ls", Pick(kWords).c_str(), Below(100), Pick(kSourceExts).c_str());
    } else {
      switch (Below(4)) {
        case 0: std::swprintf(buf, 128, L"report_%ls_final.docx", Year().c_str()); break;
        case 1: std::swprintf(buf, 128, L"議事録 %ls-%ls.pdf", Year().c_str(), Two(1 + Below(12)).c_str()); break;
        case 2: std::swprintf(buf, 128, L"invoice-%05u.pdf", Below(100000)); break;
        default: std::swprintf(buf, 128, L"budget %ls.xlsx", Year().c_str()); break;
      }
    }
    return buf;
  }

 private:
  // Both spellings of the picture folder are common; the query figure
  // looks for the lower-case one.
  static constexpr const wchar_t* kTops[] = {L"Photos", L"photos", L"写真",   L"Music",    L"音楽",
                                             L"Videos", L"Projects", L"Documents", L"書類"};
  static constexpr const wchar_t* kPlaces[] = {L"Kyoto", L"Osaka", L"Tokyo", L"Nara",   L"Paris",
                                               L"London", L"北海道", L"沖縄", L"Sapporo", L"Kobe"};
  static constexpr const wchar_t* kArtists[] = {L"The Blue Notes", L"Yumi Arai", L"Night River", L"月光",
                                                L"Paper Moon",     L"Kenji",     L"空色",        L"Orange Grove"};
  static constexpr const wchar_t* kWords[] = {L"Blue",  L"Moon",  L"Night", L"River", L"夜", L"空",  L"Rain",
                                              L"Train", L"Light", L"Song",  L"Home",  L"海", L"Wind", L"Star"};
  static constexpr const wchar_t* kProjects[] = {L"catalog-tool", L"website", L"game", L"scripts", L"thesis"};
  static constexpr const wchar_t* kDocFolders[] = {L"Work", L"Taxes", L"School", L"Letters", L"仕事"};
  static constexpr const wchar_t* kSourceExts[] = {L"cpp", L"h", L"py", L"md", L"txt"};

  unsigned Below(unsigned n) { return static_cast<unsigned>(m_gen() % n); }
  template <size_t N>
  std::wstring Pick(const wchar_t* const (&list)[N]) {
    return list[Below(N)];
  }
  static bool IsPhotos(const std::wstring& top) { return top == L"Photos" || top == L"photos" || top == L"写真"; }
  std::wstring Year() { return std::to_wstring(2003 + Below(20)); }
  static std::wstring Two(unsigned n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

  std::mt19937_64 m_gen;
};

// `items` items over `catalogs` catalogs: top folders, folders of about
// fifty files below them.
std::unique_ptr<HDXDoc> MakeDocument(uint64_t items, uint64_t catalogs) {
  auto doc = std::make_unique<HDXDoc>();
  NameMaker names(42);
  uint64_t made = 0;
  for (uint64_t c = 0; c < catalogs; ++c) {
    hdx::CatalogPtr catalog = doc->CreateCatalog();
    catalog->m_id = static_cast<uint32_t>(c + 1);
    catalog->m_name = L"Disk " + std::to_wstring(c + 1);
    const uint64_t target = items * (c + 1) / catalogs;
    hdx::CatalogFolder* root = catalog->m_root.get();
    while (made < target) {
      auto top = std::make_shared<hdx::CatalogFolder>();
      const std::wstring topName = names.TopFolder();
      top->SetName(topName);
      root->AddChild(top, catalog->NewItemId());
      ++made;
      for (int f = 0; f < 8 && made < target; ++f) {
        auto folder = std::make_shared<hdx::CatalogFolder>();
        const std::wstring folderName = names.Folder(topName);
        folder->SetName(folderName);
        top->AddChild(folder, catalog->NewItemId());
        ++made;
        for (int i = 0; i < 50 && made < target; ++i, ++made) {
          auto file = std::make_shared<hdx::CatalogItem>();
          file->SetName(names.File(topName, folderName));
          file->m_size = made * 7919 % 50000000;
          folder->AddChild(file, catalog->NewItemId());
        }
      }
    }
    doc->m_catalogs.push_back(catalog);
  }
  return doc;
}

// Every item below the roots, in walk order, one per line.
class ListingWriter : public hdx::CatalogItemTraverser {
 public:
  ListingWriter(std::FILE* names, std::FILE* paths) : m_names(names), m_paths(paths) { m_recursive = 1; }
  void Visit(hdx::CatalogItem* item) override {
    if (item->m_id == 0) return;  // the root has no name
    const std::string name = platform::EncodeOsName(item->m_name);
    std::fprintf(m_names, "%s\n", name.c_str());
    std::fprintf(m_paths, "%s\n", platform::EncodeOsName(item->GetPath(L'/')).c_str());
  }

 private:
  std::FILE* m_names;
  std::FILE* m_paths;
};

bool WriteListings(HDXDoc& doc, const std::string& names, const std::string& paths) {
  std::FILE* n = std::fopen(names.c_str(), "w");
  std::FILE* p = std::fopen(paths.c_str(), "w");
  bool ok = n && p;
  if (ok) {
    ListingWriter writer(n, p);
    for (const hdx::CatalogPtr& c : doc.m_catalogs) writer.Walk(c->m_root.get());
  }
  if (n) ok = std::fclose(n) == 0 && ok;
  if (p) ok = std::fclose(p) == 0 && ok;
  return ok;
}

uint64_t CountLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<uint64_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

struct Timed {
  double seconds = -1;
  uint64_t hits = 0;
};

// One keyword search as the search dialog starts it, with the default
// switches and `text` in `mode`; the best time of `runs`.
Timed RunKeywordSearch(HDXDoc& doc, int32_t mode, const std::wstring& text, unsigned threads, int runs) {
  SearchSettings settings;
  SetStartSearchSettings(settings);
  settings.m_mode = mode;
  settings.m_text = text;
  SearchRequest request;
  request.m_document = &doc;
  Timed best;
  if (!CreateFinder(request, settings)) {
    std::fprintf(stderr, "search text refused: %s\n", platform::EncodeOsName(text).c_str());
    return best;
  }
  for (int run = 0; run < runs; ++run) {
    hdxtool::HeadlessSearch search;
    CSearchThread worker(search.Bridge(), search.Dialog());
    worker.SetRequest(request);
    worker.SetThreadCount(threads);
    const double start = bench::Now();
    if (!search.Run(worker)) return Timed{};
    const double seconds = bench::Now() - start;
    if (best.seconds < 0 || seconds < best.seconds) best.seconds = seconds;
    best.hits = search.hits.size();
  }
  return best;
}

// One query search as its progress dialog runs it; the best time of `runs`.
Timed RunQuerySearch(HDXDoc& doc, const std::wstring& text, unsigned threads, int runs) {
  Timed best;
  for (int run = 0; run < runs; ++run) {
    hdxtool::HeadlessSearch search;
    CQuerySearchThread worker(search.Bridge(), search.Dialog());
    worker.m_document = &doc;
    worker.SetThreadCount(threads);
    if (!worker.SetQuery(text)) {
      std::fprintf(stderr, "query refused: %s\n", platform::EncodeOsName(text).c_str());
      return Timed{};
    }
    const double start = bench::Now();
    if (!search.Run(worker)) return Timed{};
    const double seconds = bench::Now() - start;
    if (best.seconds < 0 || seconds < best.seconds) best.seconds = seconds;
    best.hits = search.hits.size();
  }
  return best;
}

Timed RunTool(const std::vector<std::vector<std::string>>& pipeline, const std::string& out, int runs) {
  Timed best;
  for (int run = 0; run < runs; ++run) {
    const double seconds = bench::RunPipelineTimed(pipeline, out);
    if (seconds < 0) return Timed{};
    if (best.seconds < 0 || seconds < best.seconds) best.seconds = seconds;
  }
  best.hits = CountLines(out);
  return best;
}

// Prints the comparison; false when the counts differ.
bool Compare(const char* name, const char* tool, const Timed& ours, const Timed& theirs) {
  if (ours.seconds < 0) {
    std::fprintf(stderr, "%s: the search did not run to its end\n", name);
    return false;
  }
  std::printf("figure %s-seconds %.4f s\n", name, ours.seconds);
  std::printf("figure %s-hits %llu hits\n", name, static_cast<unsigned long long>(ours.hits));
  if (theirs.seconds < 0) {
    std::printf("note: %s not run, no comparison for %s\n", tool, name);
    return true;
  }
  if (theirs.hits != ours.hits) {
    std::fprintf(stderr, "%s: %llu hits, %s found %llu\n", name, static_cast<unsigned long long>(ours.hits), tool,
                 static_cast<unsigned long long>(theirs.hits));
    return false;
  }
  std::printf("figure %s-vs-%s %.3f x\n", name, tool, ours.seconds / theirs.seconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  bench::PrintMachine();
  std::string loadError;
  if (!libfqx_onig::LoadOniguruma(libfqx_onig::kOnigurumaLibraryName, &loadError)) {
    std::fprintf(stderr, "%s\n", loadError.c_str());
    return 1;
  }
  const bench::ScratchDir scratch("hdx-bench-search");
  if (scratch.Path().empty()) return 1;
  const std::string& folder = scratch.Path();
  const std::string names = folder + "/names.txt";
  const std::string paths = folder + "/paths.txt";
  const std::string out = folder + "/out.txt";
  std::unique_ptr<HDXDoc> doc = MakeDocument(options.items, options.catalogs);
  if (!WriteListings(*doc, names, paths)) {
    std::fprintf(stderr, "could not write the listings\n");
    return 1;
  }
  const bool haveGrep = bench::OnPath("grep");
  auto tool = [&](const std::vector<std::vector<std::string>>& pipeline) {
    return haveGrep ? RunTool(pipeline, out, options.runs) : Timed{};
  };
  bool ok = true;

  // (a)
  const Timed andOurs =
      RunKeywordSearch(*doc, SearchSettings::kModePlain, L"Kyoto 2011", options.threads, options.runs);
  const Timed andGrep = tool({{"grep", "-F", "Kyoto", names}, {"grep", "-F", "2011"}});
  ok = Compare("keyword-and", "grep-F", andOurs, andGrep) && ok;

  // (b)
  const Timed wildOurs =
      RunKeywordSearch(*doc, SearchSettings::kModeWildcard, L"img_1*.jpg", options.threads, options.runs);
  const Timed wildGrep = tool({{"grep", "-i", "-E", "^img_1.*\\.jpg$", names}});
  ok = Compare("wildcard", "grep-E", wildOurs, wildGrep) && ok;

  // (c)
  const Timed regexOurs = RunKeywordSearch(*doc, SearchSettings::kModeRegex,
                                           L"\"^(IMG|DSC)_?[0-9]{4,5}\\\\.(JPG|jpg)$\"", options.threads, options.runs);
  const Timed regexGrep = tool({{"grep", "-E", "^(IMG|DSC)_?[0-9]{4,5}\\.(JPG|jpg)$", names}});
  ok = Compare("regex", "grep-E", regexOurs, regexGrep) && ok;

  // (d) Names hold no "/", so a path with "photos/" in it has it before
  // the name, and the name's ending is the path's.
  const Timed queryOurs =
      RunQuerySearch(*doc, L"$.Path FIND \"photos/\" $.Name LIKE \"*.jpg\"", options.threads, options.runs);
  const Timed queryGrep = tool({{"grep", "-E", "photos/.*\\.[jJ][pP][gG]$", paths}});
  ok = Compare("query", "grep-E", queryOurs, queryGrep) && ok;

  // (e)
  const Timed single = RunKeywordSearch(*doc, SearchSettings::kModePlain, L"Kyoto 2011", 1, options.runs);
  if (single.seconds > 0) {
    std::printf("figure search-items-per-s-one-thread %.0f items/s\n",
                static_cast<double>(options.items) / single.seconds);
  } else {
    ok = false;
  }

  // (f)
  {
    const uint64_t starItems = std::min<uint64_t>(options.items, 25774);
    std::unique_ptr<HDXDoc> small = MakeDocument(starItems, std::min<uint64_t>(options.catalogs, starItems));
    std::wstring stars = L"*";
    for (int i = 1; i < 6000; ++i) stars += L" *";
    const Timed starsOurs =
        RunKeywordSearch(*small, SearchSettings::kModeWildcard, stars, options.threads, options.runs);
    if (starsOurs.seconds < 0) {
      std::fprintf(stderr, "wildcard-6000-stars: the search did not run to its end\n");
      ok = false;
    } else {
      std::printf("figure wildcard-6000-stars-items %llu items\n", static_cast<unsigned long long>(starItems));
      std::printf("figure wildcard-6000-stars-seconds %.4f s\n", starsOurs.seconds);
      std::printf("figure wildcard-6000-stars-hits %llu hits\n", static_cast<unsigned long long>(starsOurs.hits));
    }
  }

  doc.reset();
  libfqx_onig::UnloadOniguruma();
  return ok ? 0 : 1;
}
