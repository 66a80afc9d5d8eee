// hdx-scan [--update [--catalog NAME|#N]] [--modules LIST] DOCUMENT FOLDER
//
// Makes a catalog of FOLDER, or with --update re-scans FOLDER's catalog, in
// the catalog document DOCUMENT (opened, or made when it does not exist),
// then saves it; the same controller and engine the program's make and
// re-scan commands run, the dialogs answered: the drive holding FOLDER and
// the folder below its mount point, the default preset with exactly the
// LIST modules on (digests, exif, tags, codec, thumbs, archives, dvd;
// comma-separated; none by default), "新規に追加" for a volume that has a
// catalog already. A re-scan starts from the catalog's own preset, with
// the LIST modules when given, as the catalog tree's re-scan does; of
// several drives with the catalog's label and serial it re-scans FOLDER's.
// Where several catalogs of DOCUMENT are of FOLDER's volume and folder
// (look-alike volumes) the one named NAME, or numbered N, is re-scanned;
// without a choice that tells them apart, nothing is and they are printed,
// each as its number and name ("#3 NAME", control characters in NAME
// written as "\u000A" is). A re-scan keeps the catalog's name.
// The same refusal comes, whatever the number of catalogs, where this user
// cannot learn the label and serial of FOLDER's volume (a FUSE volume, a
// device only root may read): what is read may be any volume's, so the
// catalogs printed are all those whose root folder is FOLDER's below its
// mount point, whatever label and serial they record (root's hold the real
// ones), and only NAME or #N chooses one, which keeps its label and serial.
// A FOLDER on a mount that is no drive (/proc, a FUSE view) is refused.
//
// A FOLDER that cannot be listed, or that is renamed or removed during the
// scan, changes nothing. A re-scan that cannot list a folder below it, open
// an archive or look at an entry keeps what the catalog held there, and so
// do the digests of a file it cannot read whose size and time are as
// catalogued. The log panel's error lines go to stderr, naming each such
// folder, archive, entry and each file that could not be read; the final
// message counts them.
//
// Prints the final message and exits 0; else prints why and exits 1 (2 for
// a bad command line; the usage asked for with --help or -h goes to
// standard output, exit 0). A DOCUMENT the program would not open, or could
// not save, is refused before the scan.

#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Catalog/Task/DevctlDvdDeviceQuery.h"
#include "Main/HDXSys.h"
#include "Main/TextLog.h"
#include "SaveLoad/DocumentController.h"
#include "SaveLoad/DocumentFileService.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "platform/codepage.h"
#include "support/HeadlessDocument.h"
#include "support/HeadlessMakeCatalog.h"
#include "support/HeadlessScan.h"
#include "support/ScanSummary.h"
#include "support/StandardOutput.h"

namespace {

struct CommandLine {
  bool update = false;
  bool modulesGiven = false;
  bool catalogGiven = false;
  std::string catalog;  // --catalog: the name ("#N": the number) of the catalog to re-scan
  std::string modules;
  std::string document;
  std::string folder;
};

constexpr char kUsage[] =
    "usage: hdx-scan [--update [--catalog NAME|#N]] [--modules LIST] DOCUMENT FOLDER\n"
    "       LIST: digests,exif,tags,codec,thumbs,archives,dvd\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool Parse(int argc, char** argv, CommandLine* line) {
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--update") {
      line->update = true;
    } else if (arg == "--catalog" && i + 1 < argc) {
      line->catalog = argv[++i];
      line->catalogGiven = true;
    } else if (arg == "--modules" && i + 1 < argc) {
      line->modules = argv[++i];
      line->modulesGiven = true;
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      rest.push_back(arg);
    }
  }
  // A nameless catalog is chosen by its number.
  if (rest.size() != 2 || (line->catalogGiven && (!line->update || line->catalog.empty()))) return false;
  line->document = rest[0];
  line->folder = rest[1];
  return true;
}

int Fail(const std::wstring& why) {
  std::fprintf(stderr, "%s\n", platform::EncodeOsName(why).c_str());
  return 1;
}

// One line per catalog: a newline in a name would print a line of its own
// that looks like another catalog.
std::wstring CatalogLines(const std::vector<hdx::CatalogPtr>& catalogs) {
  std::wstring lines;
  for (const hdx::CatalogPtr& c : catalogs)
    lines += L"\n#" + std::to_wstring(c->m_id) + L" " + hdx::EscapeLogText(c->m_name);
  return lines;
}

int Scan(const CommandLine& line) {
  MakeCatalogPreset preset;
  if (!hdxtool::PresetWithModules(line.modules, &preset)) return Usage();
  std::optional<MakeCatalogPreset> modules;
  if (!line.update || line.modulesGiven) modules = preset;

  hdxtool::HeadlessDocumentFile files;
  HDXDoc doc;
  hdx::DocumentController controller(doc);
  const std::wstring documentPath = platform::DecodeOsName(line.document);
  const std::wstring folder = platform::DecodeOsName(line.folder);
  if (!hdxtool::OpenDocumentToChangeOrSay(controller, line.document, "hdx-scan")) return 1;
  std::wstring why;
  // A document that cannot be saved is refused now, not after the scan.
  if (!hdx::DocumentCanBeSaved(documentPath, &why)) return Fail(L"hdx-scan: cannot save " + documentPath + L"\n" + why);

  const std::wstring catalogName = platform::DecodeOsName(line.catalog);
  hdxtool::ScanSettings settings;
  settings.document = line.document;
  std::set<std::wstring> told;
  settings.log = [&told](const std::wstring& logLine) {
    if (logLine.rfind(L"error: ", 0) != 0) return;
    std::fprintf(stderr, "%s\n", platform::EncodeOsName(logLine).c_str());
    told.insert(logLine);
  };
  const hdxtool::ScanResult scan =
      hdxtool::ScanFolderInto(doc, line.folder, modules, line.update, catalogName, settings);
  switch (scan.end) {
    case hdxtool::ScanEnd::kCreated:
    case hdxtool::ScanEnd::kUpdated:
      break;
    case hdxtool::ScanEnd::kNoFolder:
      return Fail(L"hdx-scan: no folder " + folder);
    case hdxtool::ScanEnd::kNoDrive:
      return Fail(L"hdx-scan: no drive holds " + folder + (scan.why.empty() ? L"" : L"\n" + scan.why));
    case hdxtool::ScanEnd::kNotADrive:
      return Fail(L"hdx-scan: " + folder + L" lies on " + scan.why + L", which is not a drive");
    case hdxtool::ScanEnd::kNoCatalog:
      return Fail(catalogName.empty() ? L"hdx-scan: no catalog of " + folder
                                      : L"hdx-scan: no catalog " + hdx::EscapeLogText(catalogName) + L" of " + folder);
    case hdxtool::ScanEnd::kSeveralCatalogs: {
      // The number tells apart catalogs of one name.
      return Fail(L"hdx-scan: several catalogs of " + folder + L"; choose one with --catalog NAME or #N:" +
                  CatalogLines(scan.catalogs));
    }
    case hdxtool::ScanEnd::kUnknownVolume:
      return Fail(L"hdx-scan: the label and serial of " + folder +
                  L"'s volume cannot be read here, so nothing tells which catalog is its own; "
                  L"choose one with --catalog NAME or #N:" +
                  CatalogLines(scan.catalogs));
    case hdxtool::ScanEnd::kStopped:
      // A failed run has told its reason in the log already.
      if (told.count(L"error: " + scan.why)) return 1;
      return Fail(scan.why);
  }
  if (!hdxtool::SaveDocumentOrSay(controller, line.document, "hdx-scan")) return 1;
  const std::wstring done = hdxtool::ScanDoneLine(scan.end == hdxtool::ScanEnd::kUpdated, scan.unread);
  std::printf("%s\n", platform::EncodeOsName(done).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return hdxtool::CheckStandardOutput("hdx-scan", 0);
  }
  CommandLine line;
  if (!Parse(argc, argv, &line)) return Usage();
  VantrelSys& sys = GetSys();
  if (!sys.SetupTempFolder()) {
    std::fprintf(stderr, "hdx-scan: no temporary folder\n");
    return 1;
  }
  sys.arcMgr = fqx::FqxAdopt(fqx::CreateFqxArcMgr(FQX_HERE));
  if (sys.arcMgr) sys.arcMgr->RegisterDefaultArchivers();
  // The dvd module asks the drive through the device layer, as the program's does.
  hdx::MakeCatalog::SetDvdDeviceQueryFactory(&hdx::MakeCatalog::MakeDevctlDvdDeviceQuery);
  const int status = Scan(line);
  hdx::MakeCatalog::SetDvdDeviceQueryFactory({});
  sys.TerminateSystem();
  // Only a scan that saved the document ends with status 0.
  return hdxtool::CheckStandardOutput("hdx-scan", status, status == 0 ? line.document : std::string());
}
