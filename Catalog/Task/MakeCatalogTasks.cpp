#include "Catalog/Task/MakeCatalogTasks.h"

#include <memory>

#include "Catalog/Task/BrowseArchiveTask.h"
#include "Catalog/Task/EnumFileTask.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Catalog/Task/ReadFileTask.h"
#include "Main/MakeCatalogPreset.h"

namespace hdx::MakeCatalog {

void AddMakeCatalogTasks(CMakeCatalogThread2& engine, const MakeCatalogPreset& preset, int updateMode) {
  // 1. The DVD information task (OptionDvdInfo) comes first; not built yet.
  const bool files = preset.FilterType != 3;
  if (files) engine.AddTask(std::make_unique<EnumFileTask>());
  if (files && preset.EnableBrowseArchive) engine.AddTask(std::make_unique<BrowseArchiveTask>());
  if (files) engine.AddTask(std::make_unique<ReadFileTask>());
  // 5. Carrying comments over (files and updateMode) comes last; not built yet.
  (void)updateMode;
}

}  // namespace hdx::MakeCatalog
