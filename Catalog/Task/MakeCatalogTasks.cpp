/*
 * Queues a run's tasks on the engine in a fixed order: DVD info, enumeration, archive browsing,
 * file reading, update fix. Each is added only when the preset or update mode asks for it. Also
 * builds a preset that reads only the file tree.
 */
#include "Catalog/Task/MakeCatalogTasks.h"

#include <memory>

#include "Catalog/Task/BrowseArchiveTask.h"
#include "Catalog/Task/EnumFileTask.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Catalog/Task/ReadDvdInfoTask.h"
#include "Catalog/Task/ReadFileTask.h"
#include "Catalog/Task/UpdateFixTask.h"
#include "Main/MakeCatalogPreset.h"

namespace hdx::MakeCatalog {

void AddMakeCatalogTasks(CMakeCatalogThread2& engine, const MakeCatalogPreset& preset, int updateMode) {
  if (preset.OptionDvdInfo) engine.AddTask(std::make_unique<ReadDvdInfoTask>());
  // A FilterType of 3 skips every file task, leaving at most the DVD information task.
  const bool files = preset.FilterType != 3;
  if (files) engine.AddTask(std::make_unique<EnumFileTask>());
  if (files && preset.EnableBrowseArchive) engine.AddTask(std::make_unique<BrowseArchiveTask>());
  if (files) engine.AddTask(std::make_unique<ReadFileTask>());
  // Runs last, after file reading, and only in update mode.
  if (files && updateMode) engine.AddTask(std::make_unique<UpdateFixTask>());
}

MakeCatalogPreset MetadataOnlyPreset() {
  // Starts from a default preset, so FilterType and all other unset fields keep their defaults.
  MakeCatalogPreset preset;
  preset.ThumbImage = preset.ThumbVideo = 0;
  preset.OptionExif = preset.OptionMp3Tag = preset.OptionVideoCodec = preset.OptionDvdInfo = 0;
  preset.EnableBrowseArchive = 0;
  preset.HashCRC32 = preset.HashMD5 = preset.HashSHA1 = preset.HashSHA2_256 = preset.HashSHA2_512 = 0;
  return preset;
}

}  // namespace hdx::MakeCatalog
