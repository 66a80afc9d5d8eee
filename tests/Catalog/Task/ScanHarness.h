// Runs a make-catalog engine without a display: the test thread plays the
// UI thread through the headless bridge, a recording dialog reads the
// engine as the making dialog does, and the log panel's queue is drained.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/Task/MakeCatalogThread2.h"
#include "Catalog/Task/MakingCatalogProgress.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "platform/win_time.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace hdxtest {

// What the dialog saw, in order.
struct DialogEvent {
  enum Kind { Begin, Progress, Done, Failed } kind;
  std::wstring label;                 // Begin: the current task's label
  hdx::MakingCatalogProgress progress;  // Progress: what it showed
};

class RecordingDialog : public fqx::MessageTarget {
 public:
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) override;

  CMakeCatalogThread2* engine = nullptr;
  std::vector<DialogEvent> events;
  bool ended = false;
  // Called on each progress message, after it was recorded.
  std::function<void()> onProgress;
};

class RecordingMainWindow : public fqx::MessageTarget {
 public:
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) override;
  int flushes = 0;
  std::vector<std::wstring> lines;  // moved out of the log queue
};

// One run. Make it, fill the preset and context, add tasks, Run().
class ScanRun {
 public:
  ScanRun();
  ~ScanRun();

  CMakeCatalogThread2& Engine() { return *m_engine; }
  MakeCatalogContext& Context() { return m_engine->Context(); }
  const MakeCatalogContext& Context() const { return m_engine->Context(); }
  // Points the context at a new catalog, this run's preset and drive, and
  // `root` (a native folder path).
  void ScanFolder(const std::string& root);
  // Adds the tasks a run of the preset has (enumeration, archives, reading).
  void AddStandardTasks();
  // Looks into archives: the program's archivers and a fresh extraction
  // folder in the private temporary folder.
  void UseArchives();
  const std::wstring& ExtractFolder() const { return Context().extractFolder; }

  // Starts and pumps until the final message; waits for the thread.
  CMakeCatalogThread2::Outcome Run();

  // Thumbnails, EXIF, tags, codec data and DVD information start switched
  // off here; the tests that want them say so.
  MakeCatalogPreset preset;
  fqx::FqxDriveInfo drive;
  FakeClock clock;
  fqx::HeadlessBridge bridge;
  RecordingDialog dialog;
  RecordingMainWindow mainWindow;

 private:
  std::unique_ptr<CMakeCatalogThread2> m_engine;
  fqx::FqxPtr<fqx::FqxArcMgr> m_arcMgr;
  std::wstring m_extractFolder;
};

// Scans `root` with the run's preset into a new catalog called `name`, its
// thumbnails into the program's store; null (and a failure) when the run
// does not complete.
hdx::CatalogPtr ScanCatalog(ScanRun& run, const std::string& root, const std::wstring& name);

// The small folder the main-window tests catalog: two files at the top and
// one in "photos".
void WriteHolidayFolder(const TempDir& dir);

// The catalog's items as "path|kind" lines in tree order ("/" joined
// names, kind 0 file, 1 folder, 2 archive).
std::vector<std::string> TreeLines(const hdx::CatalogFolder& root);
// The item at a "/" joined path below the root, or null.
hdx::CatalogItem* ItemAt(const hdx::CatalogFolder& root, const std::wstring& path);

}  // namespace hdxtest
