// Lets go of the catalogs a replaced document held on a worker thread, so
// dropping millions of items (their names, extension records and arena
// blocks) does not stall the window. The caller has told its views first;
// the catalogs handed over are not touched on the calling thread again.
// Items still held elsewhere (search hits, the clipboard, undo records)
// stay valid: the worker only drops the document's references, and the
// last holder frees an item on whatever thread it releases it.
#pragma once

#include <vector>

#include "Catalog/Catalog.h"

namespace hdx {

// Drops `catalogs` on a worker; a handful of items, or no thread to be
// had, are dropped at once on the calling thread. UI thread.
void ReleaseCatalogs(std::vector<CatalogPtr> catalogs);
// Returns once everything handed over so far has been dropped. The
// program's exit waits here, so no worker outlives what it frees into.
// UI thread.
void WaitForCatalogReleases();

}  // namespace hdx
