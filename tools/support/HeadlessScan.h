// One make-catalog run over a folder without a display: the build engine
// with the preset's tasks, the calling thread playing the UI thread. The
// per-file log lines go where the program puts them (the text log).
#pragma once

#include <cstdint>
#include <string>

#include "Catalog/Catalog.h"
#include "Main/MakeCatalogPreset.h"

namespace fqx {
class FqxArcMgr;
}

namespace hdxtool {

// What the run may use beyond the preset.
struct ScanSettings {
  fqx::FqxArcMgr* arcMgr = nullptr;  // null: archives are not looked into
  std::wstring extractFolder;        // where members are extracted, ends with "/"
  unsigned workers = 0;              // 0: one per core
};

struct ScanResult {
  hdx::CatalogPtr catalog;  // null unless the run completed
  uint64_t items = 0;       // files and folders read
};

// Scans the native folder `root` into a new catalog; its name and root
// path are left to the caller.
ScanResult ScanFolder(const std::string& root, const MakeCatalogPreset& preset,
                      const ScanSettings& settings = ScanSettings());

}  // namespace hdxtool
