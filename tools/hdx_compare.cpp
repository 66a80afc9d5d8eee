// hdx-compare DOCUMENT PATH...
//
// Compares the files below the paths with every catalog of the document,
// through the same worker the comparison dialogs run. Prints, per compared
// file in listing order, its status label, a TAB and its path; after it one
// line per catalog item it matched: a TAB, the catalog's name, a TAB, the
// item's path in its catalog joined by "/", a TAB and the level label. Last
// the result dialog's summary line, which counts what could not be read
// when anything could not. Folders, entries and files that cannot be read
// are named on standard error. Exit 0; 1 when something could not be read
// (the results of the rest printed all the same), the document cannot be
// opened or a PATH does not exist; 2 for a bad command line. A comparison
// that does not finish prints no results but its reason on standard error,
// "hdx-compare: メモリが足りません" when memory ran out; exit 1.
#include <sys/stat.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Compare/CompareResultModel.h"
#include "Main/HDXSys.h"
#include "platform/codepage.h"
#include "support/HeadlessCompare.h"
#include "support/HeadlessDocument.h"
#include "support/StandardOutput.h"
#include "util/NoMemoryText.h"

namespace {

// The whole listing, made before any of it is written: a run out of
// memory on the way prints no part of it.
std::string ResultsText(const hdx::CompareFileWork& work) {
  std::string out;
  auto add = [&](const std::wstring& text) { out += platform::EncodeOsName(text); };
  for (const hdx::CompareFileNodePtr& file : hdx::CompareFileList(work)) {
    add(std::wstring(hdx::CompareStatusLabel(file->m_status)) + L"\t" + file->m_path + L"\n");
    for (const hdx::CompareFileResult& result : file->m_matches) {
      hdx::Catalog* catalog = work.m_document->FindCatalogById(result.catalogId);
      hdx::CatalogItem* item =
          catalog && catalog->GetRootFolder() ? hdx::FindItemById(catalog->GetRootFolder().get(), result.itemId)
                                              : nullptr;
      if (!item) continue;
      add(L"\t" + catalog->m_name + L"\t" + item->GetPath(L'/') + L"\t" + hdx::CompareLevelLabel(result.level) + L"\n");
    }
  }
  add(hdx::CompareSummaryText(work) + L"\n");
  return out;
}

int Fail(const std::wstring& why) {
  std::fprintf(stderr, "hdx-compare: %s\n", platform::EncodeOsName(why).c_str());
  return 1;
}

// Compares and prints; the exit status.
int Compare(const char* document, const std::vector<std::string>& paths) {
  hdxtool::HeadlessDocumentFile files;
  HDXDoc doc;
  if (!hdxtool::OpenDocumentOrSay(doc, document, "hdx-compare")) return 1;
  auto work = std::make_shared<hdx::CompareFileWork>();
  work->m_document = &doc;
  for (const std::string& path : paths) work->m_inputPaths.push_back(platform::DecodeOsName(path));
  hdxtool::HeadlessCompare compare;
  compare.logLine = [](const std::wstring& line) {
    std::fprintf(stderr, "%s\n", platform::EncodeOsName(line).c_str());
  };
  // What a run that did not finish found is no result.
  if (!compare.Run(work)) return Fail(compare.Failure());
  const std::string results = ResultsText(*work);
  doc.OnCloseDocument();
  hdxtool::WriteStandardOutput(results);
  // As find and grep -r: what could not be read is no all clear.
  return work->m_unreadCount ? 1 : 0;
}

constexpr char kUsage[] = "usage: hdx-compare DOCUMENT PATH...\n";

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return hdxtool::CheckStandardOutput("hdx-compare", 0);
  }
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!GetSys().SetupTempFolder()) {
    std::fprintf(stderr, "hdx-compare: no temporary folder\n");
    return 1;
  }
  // A path that is not there would compare as no files at all.
  for (int i = 2; i < argc; ++i) {
    struct stat st;
    if (lstat(argv[i], &st) != 0) {
      std::fprintf(stderr, "hdx-compare: %s: %s\n", argv[i], std::strerror(errno));
      return 1;
    }
  }
  // Returning runs the exit's clean-up of the private folder; an exception
  // let out would abort without it.
  int status;
  try {
    status = Compare(argv[1], std::vector<std::string>(argv + 2, argv + argc));
  } catch (const std::bad_alloc&) {
    status = Fail(hdx::kNoMemoryText);
  }
  return hdxtool::CheckStandardOutput("hdx-compare", status);
}
