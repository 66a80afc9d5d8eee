// A large catalog document made in memory and saved with the program's own
// writer and compressor, for the benchmarks that open it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class HDXDoc;

namespace bench {

// `items` items in `catalogs` catalogs of photo folders (every 50th item a
// folder), with times, sizes and an MD5 on every fourth file. A non-zero
// `largestFolder` makes the first folder of the first catalog hold that many
// files (that catalog and the total grow by as many more than 49).
std::unique_ptr<HDXDoc> MakeLargeDocument(uint64_t items, uint32_t catalogs = 100, uint64_t largestFolder = 0);

struct SavedDocument {
  bool ok = false;
  std::string uncompressed;  // the body as the writer left it (kept)
  double writeSeconds = 0;   // the writer alone
  double saveSeconds = 0;    // writer and compressor
};
// Saves `doc` to `target` as the program does; the uncompressed body stays
// in the program's temporary folder for the caller to time a reference
// tool on, and to remove.
SavedDocument SaveLargeDocument(HDXDoc& doc, const std::string& target);

}  // namespace bench
