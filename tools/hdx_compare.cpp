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
// opened or a PATH does not exist; 2 for a bad command line.
#include <sys/stat.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "Catalog/HDXDoc.h"
#include "Compare/CompareResultModel.h"
#include "Main/HDXSys.h"
#include "platform/codepage.h"
#include "support/HeadlessCompare.h"
#include "support/HeadlessDocument.h"
#include "support/StandardOutput.h"

namespace {

void Print(const std::wstring& text) { std::fputs(platform::EncodeOsName(text).c_str(), stdout); }

void PrintResults(const hdx::CompareFileWork& work) {
  for (const hdx::CompareFileNodePtr& file : hdx::CompareFileList(work)) {
    Print(std::wstring(hdx::CompareStatusLabel(file->m_status)) + L"\t" + file->m_path + L"\n");
    for (const hdx::CompareFileResult& result : file->m_matches) {
      hdx::Catalog* catalog = work.m_document->FindCatalogById(result.catalogId);
      hdx::CatalogItem* item =
          catalog && catalog->GetRootFolder() ? hdx::FindItemById(catalog->GetRootFolder().get(), result.itemId)
                                              : nullptr;
      if (!item) continue;
      Print(L"\t" + catalog->m_name + L"\t" + item->GetPath(L'/') + L"\t" + hdx::CompareLevelLabel(result.level) +
            L"\n");
    }
  }
  Print(hdx::CompareSummaryText(work) + L"\n");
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
  hdxtool::HeadlessDocumentFile files;
  HDXDoc doc;
  if (!hdxtool::OpenDocumentOrSay(doc, argv[1], "hdx-compare")) return 1;
  auto work = std::make_shared<hdx::CompareFileWork>();
  work->m_document = &doc;
  for (int i = 2; i < argc; ++i) work->m_inputPaths.push_back(platform::DecodeOsName(argv[i]));
  hdxtool::HeadlessCompare compare;
  compare.logLine = [](const std::wstring& line) {
    std::fprintf(stderr, "%s\n", platform::EncodeOsName(line).c_str());
  };
  compare.Run(work);
  PrintResults(*work);
  doc.OnCloseDocument();
  // As find and grep -r: what could not be read is no all clear.
  return hdxtool::CheckStandardOutput("hdx-compare", work->m_unreadCount ? 1 : 0);
}
