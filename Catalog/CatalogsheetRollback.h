// The catalog sheet's undo record: what its bulk operations may change, kept
// for the catalogs of the sheet's starting list so that Cancel can put it
// back. Layout, in the serialisation format of the framework's archive
// (little-endian), for each catalog in list order, with no header or count:
//
//   u32 property mask        u32 time, high part of the FILETIME
//   u32 time, low part       string name
//   u32 category id          string comment
//   string tags              string volume label
//   u32 serial number        u64 bytes free to the caller
//   u64 total bytes          u64 total free bytes
//   u32 item presence bits, one per item of the tree in pre-order, root first
//
// A string is the byte 0xFF and the word 0xFFFE (UTF-16 follows), its length
// in UTF-16 units (below 255 one byte; else 0xFF and below 0xFFFE a word;
// else the word 0xFFFF and a u32), then its units, no terminator. A catalog
// time of all zeros (erased) is stored as FILETIME 0 and comes back zeroed.
//
// The record holds neither the root folder text nor the disk type: the
// sheet keeps those in memory (CatalogsheetMemo).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog/Catalog.h"

class HDXDoc;

namespace hdx {

void PutArchiveString(std::string& out, std::wstring_view text);
// Reads one string at `*at`, moving past it; false when the bytes end
// first or the marker is not the UTF-16 one.
bool GetArchiveString(const std::string& bytes, size_t* at, std::wstring* text);

std::string SerializeCatalogsheetRollback(const std::vector<CatalogPtr>& catalogs);
// Puts the record back into the same catalogs. All of it is read before
// anything changes: a record that does not fit the catalogs exactly (too
// short, too long, a bad string) restores nothing and gives false. A
// category id the document no longer has comes back as 0.
bool RestoreCatalogsheetRollback(const std::string& bytes, const std::vector<CatalogPtr>& catalogs,
                                 const HDXDoc& doc);

// The values the record leaves out, kept beside it.
struct CatalogsheetMemo {
  std::wstring rootPath;
  int diskType = DISK_TYPE_HDD;
};
std::vector<CatalogsheetMemo> TakeCatalogsheetMemo(const std::vector<CatalogPtr>& catalogs);
void RestoreCatalogsheetMemo(const std::vector<CatalogsheetMemo>& memo, const std::vector<CatalogPtr>& catalogs);

}  // namespace hdx
