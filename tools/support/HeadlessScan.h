// The one headless scan of the tools and benchmarks: a folder made into a
// catalog (or its catalog re-scanned) by the program's make-catalog
// controller and engine, the dialogs answered as HeadlessMakeCatalogDialogs
// answers them, so every tool's catalog has the values the make command
// gives: the volume's label, serial number and sizes, the root folder
// below its mount point, the time of the scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Main/LogQueue.h"
#include "Main/MakeCatalogPreset.h"

class HDXDoc;

namespace fqx {
class FqxArcMgr;
}

namespace hdxtool {

// What the run may use beyond the preset.
struct ScanSettings {
  fqx::FqxArcMgr* arcMgr = nullptr;  // null: the program's archivers
  std::wstring extractFolder;        // where members are extracted, ends with "/"; empty: the program's
  unsigned workers = 0;              // 0: one per core
  hdx::LogQueue::Consumer log;       // takes the log panel's lines; null: dropped
  std::string document;              // the document's native path, where it is to be saved
};

enum class ScanEnd {
  kCreated,
  kUpdated,
  kNoFolder,   // the path names no folder
  kNoDrive,    // no mounted volume holds it; `why`: why the mounts could not be read, if so
  kNotADrive,  // it lies on a mount that is no drive; `why` names it: "/proc (proc)"
  kNoCatalog,  // a re-scan: the document has no catalog of the folder (of that name)
  kSeveralCatalogs,  // a re-scan: several catalogs of the folder; `catalogs` holds them
  // a re-scan, no catalog named, of a volume whose label and serial cannot
  // be learnt; `catalogs` holds the catalogs of the folder
  kUnknownVolume,
  kStopped,    // the program refused or the run failed; `why` holds its message
};

struct ScanResult {
  ScanEnd end = ScanEnd::kStopped;
  hdx::CatalogPtr catalog;   // the catalog made or re-scanned, null otherwise
  uint64_t items = 0;        // files and folders read
  UnreadCounts unread;       // what the run could not read
  std::wstring why;          // kStopped: the program's message; kNoDrive, kNotADrive: as above
  std::vector<hdx::CatalogPtr> catalogs;  // kSeveralCatalogs, kUnknownVolume: in the document's order

  bool ok() const { return end == ScanEnd::kCreated || end == ScanEnd::kUpdated; }
};

// Makes a catalog of the native folder `folder` in `doc`, with exactly the
// modules of `preset` on; with `update`, re-scans the catalog of the
// folder's volume and root folder instead, with the catalog's own preset
// when `preset` is unset; of several such catalogs (look-alike volumes)
// the one `catalogName` chooses, and none when that does not single one
// out: "#N" chooses the catalog numbered N (its id), which tells apart
// catalogs of one name; anything else is a name.
// Where the folder's volume has an unknown identity (FqxDriveInfo::
// m_volumeKnown), the catalogs of the folder are those of its root folder,
// whatever label and serial they have, and none is re-scanned unless
// `catalogName` chooses it; it keeps its label and serial.
// Another catalog of the same volume is kept, the new one added beside it.
// UI thread.
ScanResult ScanFolderInto(HDXDoc& doc, const std::string& folder, const std::optional<MakeCatalogPreset>& preset,
                          bool update = false, const std::wstring& catalogName = std::wstring(),
                          const ScanSettings& settings = ScanSettings());

// The same into a document of its own; the catalog outlives it.
ScanResult ScanFolder(const std::string& folder, const MakeCatalogPreset& preset,
                      const ScanSettings& settings = ScanSettings());

}  // namespace hdxtool
