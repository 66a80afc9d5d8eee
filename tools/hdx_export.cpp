// hdx-export [--switches BITS] [--tab] [--scheme N] [--catalogs ID,...]
//            [--margins T,L,B,R] [--pageno] csv|html|pdf DOCUMENT OUTPUT
// Exports the chosen catalogs of DOCUMENT (default all) as the export
// commands do, or prints them on A4 into a PDF. BITS are 17 digits 0 or 1
// in the order of the export switches (default all 1). Exit 0; on failure
// 1 with the reason on standard error and an OUTPUT file untouched (one
// that is not a regular file, a FIFO or /dev/stdout, is written into as it
// is); an OUTPUT that is DOCUMENT itself, or differs from its name only in
// case, is refused; 2 for a bad command line, or margins that leave no
// room on the page for a line of the listing. No display is needed: the
// PDF has the pages of the print preview, drawn with Pango on cairo.
#include <algorithm>
#include <climits>
#include <clocale>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Export/ExportCsv.h"
#include "Export/ExportFile.h"
#include "Export/ExportHtml.h"
#include "Print/PdfPrinting.h"
#include "platform/codepage.h"
#include "support/HeadlessDocument.h"
#include "support/StandardOutput.h"
#include "util/NoMemoryText.h"

namespace {

constexpr char kUsage[] =
    "usage: hdx-export [--switches BITS] [--tab] [--scheme N] [--catalogs ID,...] [--margins T,L,B,R] "
    "[--pageno] csv|html|pdf DOCUMENT OUTPUT\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool ParseNumbers(const std::string& text, std::vector<long>* out) {
  size_t pos = 0;
  while (pos <= text.size()) {
    const size_t comma = text.find(',', pos);
    const std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    char* end = nullptr;
    const long value = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || *end != '\0' || value < 0) return false;
    out->push_back(value);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return true;
}

int Fail(const std::wstring& reason) {
  std::fprintf(stderr, "hdx-export: %s\n", platform::EncodeOsName(reason).c_str());
  return 1;
}

int Export(int argc, char** argv) {
  hdx::ExportSettings settings;
  settings.fields = hdx::AllExportSwitches();
  std::vector<long> catalogs, margins;
  std::string marginsText = "0,0,0,0";
  bool chosen = false, pageNumbers = false;
  int argi = 1;
  for (; argi < argc && std::string(argv[argi]).rfind("--", 0) == 0; ++argi) {
    const std::string option = argv[argi];
    const bool hasValue = argi + 1 < argc;
    if (option == "--tab") {
      settings.option = 1;
    } else if (option == "--pageno") {
      pageNumbers = true;
    } else if (option == "--switches" && hasValue) {
      const std::string bits = argv[++argi];
      if (bits.size() != hdx::kExportSwitchCount || bits.find_first_not_of("01") != std::string::npos) return Usage();
      for (size_t i = 0; i < bits.size(); ++i) settings.fields[i] = bits[i] - '0';
    } else if (option == "--scheme" && hasValue) {
      std::vector<long> scheme;
      if (!ParseNumbers(argv[++argi], &scheme) || scheme.size() != 1) return Usage();
      settings.option = static_cast<int32_t>(scheme[0]);
    } else if (option == "--catalogs" && hasValue) {
      if (!ParseNumbers(argv[++argi], &catalogs)) return Usage();
      chosen = true;
    } else if (option == "--margins" && hasValue) {
      marginsText = argv[++argi];
      if (!ParseNumbers(marginsText, &margins) || margins.size() != 4) return Usage();
    } else {
      return Usage();
    }
  }
  if (argc - argi != 3) return Usage();
  const std::string format = argv[argi];
  if (format != "csv" && format != "html" && format != "pdf") return Usage();
  const std::wstring input = platform::DecodeOsName(argv[argi + 1]);
  const std::wstring output = platform::DecodeOsName(argv[argi + 2]);
  if (!GetSys().SetupTempFolder()) return Fail(L"no temporary folder");

  // Written over, the document would be gone.
  if (hdx::OutputIsDocument(output, input)) return Fail(std::wstring(L"エクスポート出来ませんでした。 ") + hdx::kOutputIsDocumentText);

  hdx::OutputTarget target;
  // Before the document takes the memory it needs: see MakePdfText.
  std::unique_ptr<hdx::PrintText> text;
  if (format == "pdf") {
    text = hdx::MakePdfText(target);
    if (!text->Failure().empty()) return Fail(L"エクスポート出来ませんでした。 " + text->Failure());
  }

  hdxtool::HeadlessDocumentFile files;
  HDXDoc doc;
  if (!hdxtool::OpenDocumentOrSay(doc, argv[argi + 1], "hdx-export")) return 1;
  if (chosen) {
    for (long id : catalogs) target.catalogIds.push_back(static_cast<uint32_t>(id));
  } else {
    for (const hdx::CatalogPtr& catalog : doc.m_catalogs) target.catalogIds.push_back(catalog->m_id);
  }

  std::wstring error;
  bool ok = false;
  if (format == "csv") {
    ok = hdx::ExportCsv(output, doc, settings, target, &error);
  } else if (format == "html") {
    ok = hdx::ExportHtml(output, doc, settings, target, &error);
  } else {
    hdx::PrintPageSetup setup;
    if (!margins.empty()) {
      // Wider than an int, a margin stays wider than the page.
      const auto mm = [&](size_t i) { return static_cast<int>(std::min<long>(margins[i], INT_MAX)); };
      setup.marginTop = mm(0);
      setup.marginLeft = mm(1);
      setup.marginBottom = mm(2);
      setup.marginRight = mm(3);
    }
    setup.pageNumbers = pageNumbers;
    setup.size = settings.On(hdx::EXPORT_SIZE);
    setup.updateTime = settings.On(hdx::EXPORT_UPDATE_TIME);
    setup.dateOnly = settings.On(hdx::EXPORT_DATE_ONLY);
    ok = hdx::PrintDocumentToPdf(output, *text, doc, target, setup, &error);
  }
  doc.OnCloseDocument();
  if (!ok && error == hdx::kPrintNoRoomText) {
    std::fprintf(stderr, "hdx-export: margins %s leave no room for a line on an A4 page\n", marginsText.c_str());
    return 2;
  }
  if (!ok) return Fail(L"エクスポート出来ませんでした。 " + error);
  return hdxtool::CheckStandardOutput("hdx-export", 0, argv[argi + 2]);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // The font system sorts its fonts on threads it starts, and each took an
  // arena of 64 MiB of address space: under a limit of it, the next one it
  // started could not have its stack, and GLib ended the process. The
  // load's threads lose no time worth telling by sharing one.
  mallopt(M_ARENA_MAX, 1);
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return hdxtool::CheckStandardOutput("hdx-export", 0);
  }
  // Returning runs the exit's clean-up of the private folder; an exception
  // let out would abort without it.
  try {
    return Export(argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail(hdx::kNoMemoryText);
  }
}
