// A document file as an indented text listing of its chunks and their
// decoded fields, for tools/hdxc-dump and the tests. The listing shows what
// the bytes say, independently of the model the reader builds from them.
#pragma once

#include <string>
#include <string_view>

namespace hdx {

// The listing of an uncompressed document. The walk checks every size and
// marks what does not fit instead of reading past it.
std::string DumpCatalogBytes(std::string_view uncompressed);

// The whole job of the tool for a document file in either form: inflated
// when compressed, checked by the catalog reader, then listed. Returns 0
// with the listing in `out`, or 1 with the reader's error line in `error`.
int DumpCatalogFile(std::string_view file, std::string* out, std::string* error);

}  // namespace hdx
