// What every task of one make-catalog run shares. Filled by the controller
// before the run, held inside the engine, handed to each task as a pointer.
//
// While the run is on, only the worker thread changes the catalog and the
// counters; the making dialog reads the counters (atomics) at any time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "Catalog/Catalog.h"
#include "Thumb/FramepickRunner.h"
#include "platform/program_paths.h"

class CThumbDB;
struct MakeCatalogPreset;

namespace fqx {
class FqxArcMgr;
struct FqxDriveInfo;
}  // namespace fqx

// What one run could not read, each named by a log-panel line.
struct UnreadCounts {
  // A re-scan keeps what the previous tree held for these.
  uint32_t keptFolders = 0;   // folders that could not be listed
  uint32_t keptArchives = 0;  // archives that could not be opened
  uint32_t keptEntries = 0;   // entries that could not be looked at
  uint32_t keptFiles = 0;     // unchanged files that could not be read
  // Nothing was kept for these: a folder stays empty, an archive a plain
  // file, an entry is left out, a file has nothing read of it.
  uint32_t folders = 0;
  uint32_t archives = 0;
  uint32_t entries = 0;
  uint32_t files = 0;
};

struct MakeCatalogContext {
  // The catalog being filled; the tasks fill its root folder.
  hdx::CatalogPtr catalog;
  // Re-scan with file tasks: the previous tree, detached before the run.
  hdx::CatalogFolderPtr oldRoot;
  // The folder to scan, a POSIX path ending with "/". Any length.
  std::wstring rootPath;
  // Recorded by the enumeration; never decremented, so they include what
  // the folder filter removes afterwards.
  std::atomic<uint32_t> fileCount{0};
  std::atomic<uint32_t> folderCount{0};
  // What the run could not read, for the tools' final line. Written by the
  // tasks on the engine's thread; read once the run is over.
  UnreadCounts unread;
  // The files told as archives that could not be opened, by id: a failed
  // read of one is not told or counted again. Written by the archive task,
  // read by the file-reading task after it.
  std::unordered_set<uint32_t> unopenedArchives;
  // The scan root's identity, taken as the walk opened it (0: not known): a
  // task that cannot reach something asks whether the root is still there.
  uint64_t rootDevice = 0;
  uint64_t rootInode = 0;
  // The document the catalog goes into, a native path (empty: none named):
  // what its writers keep beside it is not recorded.
  std::string documentPath;
  // Owned by the controller; must outlive the run.
  const MakeCatalogPreset* preset = nullptr;
  const fqx::FqxDriveInfo* drive = nullptr;
  int update = 0;  // 1: an existing catalog is re-scanned

  // Settings of the system object the tasks work with, copied in by whoever
  // fills the context (the controller from GetSys(), tests their own).
  bool showDetail = false;             // Options::ShowDetailMakingCatalog
  // Workers that read files and list archives side by side; 0: one per
  // core. The catalog, its ids and the log lines are those of one worker
  // whatever the number.
  unsigned workers = 0;
  fqx::FqxArcMgr* arcMgr = nullptr;    // null: archives are not looked into
  std::wstring extractFolder;          // where members are extracted, ends with "/"
  CThumbDB* thumbStore = nullptr;      // null: the program's one store
  std::wstring framepickPath = hdx::DefaultFramepickPath();  // the frame grabber for video thumbnails
  // Where the tag library and the codec helper are looked for.
  std::wstring programFolder = platform::ProgramFolder();
};
