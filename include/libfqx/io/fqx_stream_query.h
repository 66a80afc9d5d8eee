// The QueryInterface answer shared by the input streams: own class id, then
// the input-stream, I/O-state and root ids for the stream part, then
// FqxObject.
#pragma once

#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_stream.h"

namespace fqx {

inline bool IsInputStreamId(const GUID& id) {
  return id == kGuidFqxXInputStream || id == kGuidFqxXIOState || id == kGuidRoot;
}

inline bool IsOutputStreamId(const GUID& id) {
  return id == kGuidFqxXOutputStream || id == kGuidFqxXIOState || id == kGuidRoot;
}

}  // namespace fqx
