// Loading and saving the saved queries (layout: QueryFileFormat.h).
#pragma once

#include <string>

#include "DB/HDXQueryItems.h"

namespace fqx {
class FqxCstWriter;
}

// Replaces the saved queries with those of the file at `path`, numbered
// anew (QueryItems::ReplaceWithStored). False, with the queries unchanged,
// when the file cannot be opened. A file whose header is not ours gives no
// queries; a damaged or cut one gives those completed before the fault.
// Either way the fault is logged and the file kept (KeepDamagedFile), since
// the save at exit writes over it, and the result is true. UI thread.
bool LoadQueries(hdx::QueryItems& items, const std::wstring& path);

// Writes every query in list order through a temporary file in the same
// folder, so a failure leaves the previous file as it was; false then.
// UI thread.
bool SaveQueries(const hdx::QueryItems& items, const std::wstring& path);

// The sections SaveQueries writes after the header (UTF-8).
void WriteQueries(fqx::FqxCstWriter& writer, const hdx::QueryItems& items);
