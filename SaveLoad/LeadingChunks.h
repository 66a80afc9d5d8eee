// The parts of a document file before its body. The header and the leading
// "pass" and "thmb" chunks are stored as they are in both forms; behind them
// comes a zlib stream in the document file as saved, or the remaining
// chunks in the uncompressed form. Nothing records which: the body's first
// bytes tell a zlib header from a chunk tag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Catalog/DocumentFile.h"

namespace hdx {

// What the first bytes of a file (all of them, when it is shorter than a
// header) make of it: a document read here (kOk), one of an older version
// (kOldVersion), or none (kNotDocument). Random bytes or a text file are no
// old document: only a header with the magic and an older version is one.
CatalogHeaderCode FileHeaderCode(std::string_view head);

struct LeadingChunks {
  uint64_t bodyOffset = 0;  // the first byte behind the leading chunks
  bool hasPassword = false;
  uint64_t passwordOffset = 0;  // own data of the first "pass"
  uint32_t passwordLength = 0;
  bool hasThumbs = false;
  uint64_t thumbOffset = 0;  // own data of the first "thmb": the store
  uint32_t thumbLength = 0;
  bool compressed = false;  // the body starts with a zlib header
};

// False when the bytes do not start with a document header or a leading
// chunk is malformed or runs past them.
bool ScanLeadingChunks(std::string_view file, LeadingChunks* out);

// The uncompressed form of the document held in `file`, whichever form it
// is in, at most `limit` bytes. False with the reason in `error`, in the
// words of the program's Open (CatalogHeaderText) where it has them; a file
// with nothing behind its header and leading chunks is refused as the Open
// refuses it.
bool ExpandCatalogFile(std::string_view file, uint64_t limit, std::string* out, std::wstring* error);

}  // namespace hdx
