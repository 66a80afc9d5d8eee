#include "support/HeadlessScan.h"

#include <memory>

#include "Catalog/Task/HeadlessMaking.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Main/LogQueue.h"
#include "platform/codepage.h"

namespace hdxtool {

ScanResult ScanFolder(const std::string& root, const MakeCatalogPreset& preset, const ScanSettings& settings) {
  ScanResult result;
  hdx::CatalogPtr catalog = std::make_shared<hdx::Catalog>();
  uint64_t items = 0;
  const hdx::MakingOutcome outcome = hdx::RunMakingHeadless(
      [&](CMakeCatalogThread2& engine) {
        MakeCatalogContext& context = engine.Context();
        context.catalog = catalog;
        context.rootPath = platform::DecodeOsName(root.empty() || root.back() == '/' ? root : root + "/");
        context.preset = &preset;
        context.arcMgr = settings.arcMgr;
        context.extractFolder = settings.extractFolder;
        context.workers = settings.workers;
        hdx::MakeCatalog::AddMakeCatalogTasks(engine, preset, 0);
      },
      nullptr,
      [&](CMakeCatalogThread2& engine) {
        items = engine.Context().fileCount.load() + engine.Context().folderCount.load();
      });
  if (outcome == hdx::MakingOutcome::kCompleted) {
    result.catalog = catalog;
    result.items = items;
  }
  hdx::GetLogQueue().Flush(nullptr);
  return result;
}

}  // namespace hdxtool
