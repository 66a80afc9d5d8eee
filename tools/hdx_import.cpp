// hdx-import KIND INPUT OUTPUT: imports INPUT with the importer KIND (csv,
// csv-tab, html, mediastencil, vcd) as the import commands do, into the
// document OUTPUT when it exists (its catalogs and thumbnails kept, the
// imported catalogs added) or else a new one, and saves it as OUTPUT.
// Prints the counts of imported catalogs, items and dropped lines; on failure the reason goes to standard error, the exit
// status is 1 and OUTPUT is not written.

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "SaveLoad/DocumentController.h"
#include "SaveLoad/ImportThread.h"
#include "platform/codepage.h"
#include "support/HeadlessDocument.h"
#include "support/HeadlessImport.h"
#include "support/StandardOutput.h"

namespace {

constexpr char kUsage[] = "usage: hdx-import csv|csv-tab|html|mediastencil|vcd INPUT OUTPUT\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return hdxtool::CheckStandardOutput("hdx-import", 0);
  }
  if (argc != 4) return Usage();
  const std::string kind = argv[1];
  const std::wstring input = platform::DecodeOsName(argv[2]);
  if (!GetSys().SetupTempFolder()) {
    std::fprintf(stderr, "hdx-import: no temporary folder\n");
    return 1;
  }

  hdxtool::HeadlessDocumentFile files;
  HDXDoc doc;
  hdxtool::HeadlessImport run;
  std::shared_ptr<hdx::ImportThread> worker = hdxtool::MakeImportWorker(kind, run.Owner(), &doc, input);
  if (!worker) return Usage();
  hdx::DocumentController controller(doc);
  if (!hdxtool::OpenDocumentToChangeOrSay(controller, argv[3], "hdx-import")) return 1;
  const uint64_t itemsBefore = hdxtool::CountItems(doc);
  if (!run.Run(*worker, doc)) {
    hdx::ImportStatus status = worker->Status();
    // A worker that got no thread ran out of memory for it; so did one whose
    // Run let std::bad_alloc out, whatever its report managed to record.
    if (!worker->GetThread() || worker->RanOutOfMemory()) status.fault = hdx::ImportFault::kNoMemory;
    std::wstring reason = L"インポートに失敗しました。 " + hdx::ImportStatusText(status);
    std::fprintf(stderr, "hdx-import: %s\n", platform::EncodeOsName(reason).c_str());
    return 1;
  }
  if (!hdxtool::SaveDocumentOrSay(controller, argv[3], "hdx-import")) return 1;
  std::printf("catalogs %zu\nitems %llu\ndropped %llu\n", run.Catalogs(),
              static_cast<unsigned long long>(hdxtool::CountItems(doc) - itemsBefore),
              static_cast<unsigned long long>(worker->DroppedLines()));
  if (worker->DroppedLines())
    std::printf("first-dropped-line %llu\n", static_cast<unsigned long long>(worker->FirstDroppedLine()));
  doc.OnCloseDocument();
  return hdxtool::CheckStandardOutput("hdx-import", 0, argv[3]);
}
