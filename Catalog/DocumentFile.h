// What opening and saving the document file share with their callers: the
// error a cancelled or wrong password ends an open with, and where the
// opened file keeps its thumbnail store. The operations themselves are
// HDXDoc's (OnOpenDocument, OnSaveDocument, ...).
#pragma once

#include <cstdint>
#include <stdexcept>

namespace hdx {

// The password prompt was cancelled or the password did not match; the
// open ends with an empty message.
class password_error : public std::runtime_error {
 public:
  password_error() : std::runtime_error("") {}
};

// The data of the file's first top-level "thmb" chunk: the thumbnail store.
struct ThumbArea {
  uint64_t offset = 0;
  uint64_t length = 0;  // 0: the file has no thumbnails
};

}  // namespace hdx
