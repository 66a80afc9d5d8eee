// The CSV export: the items of the chosen catalogs, or the search result's
// item hits, in the program's own CSV format (CsvFormat.h), which the CSV
// import reads back.
#pragma once

#include <string>

#include "Export/ExportSettings.h"
#include "Export/OutputTarget.h"

class HDXDoc;

namespace hdx {

// Writes the file at `path` (replacing it only on success). Catalogs come
// in the document's order, each in the order of WalkCatalogTree; hits in
// the order given. `settings.option` is the separator index. False with
// the reason in `*error` when the file could not be written: the
// system's text (WriteExportFile), or kNoMemoryText when memory ran out.
bool ExportCsv(const std::wstring& path, const HDXDoc& doc, const ExportSettings& settings,
               const OutputTarget& target, std::wstring* error);
// The same for the target the system object holds.
bool ExportCsv(const std::wstring& path, const HDXDoc& doc, const ExportSettings& settings, std::wstring* error);

}  // namespace hdx
