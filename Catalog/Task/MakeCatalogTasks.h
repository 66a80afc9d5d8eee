// The task list of one make-catalog run, in its fixed order, each task
// added only when the preset (and the run's mode) calls for it.
#pragma once

#include "Main/MakeCatalogPreset.h"

class CMakeCatalogThread2;

namespace hdx::MakeCatalog {

// Adds to `engine`: the DVD information task, enumeration, archive
// browsing, file reading and, in update mode, carrying comments over.
void AddMakeCatalogTasks(CMakeCatalogThread2& engine, const MakeCatalogPreset& preset, int updateMode);

// The default preset with nothing read but the tree: no digests, tags,
// EXIF, codec data, thumbnails, archives or DVD information.
MakeCatalogPreset MetadataOnlyPreset();

}  // namespace hdx::MakeCatalog
