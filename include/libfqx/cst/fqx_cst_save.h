// Saving a whole structured-text file so that a failed save leaves the
// previous file as it was.
#pragma once

#include <functional>
#include <string>

#include "libfqx/cst/fqx_cst_writer.h"

namespace fqx {

// Writes the header with `encoding`, lets `write` add the sections, and
// saves the bytes through platform::SaveFileAtomically (new file in the
// same folder, fsync, rename). False, with `path` untouched, when
// `write` returns false, when the writer is not IsGood afterwards, or when
// any file step fails (errno tells which). Any thread.
bool SaveCstFileAtomically(const std::wstring& path, int encoding,
                           const std::function<bool(FqxCstWriter& writer)>& write);

}  // namespace fqx
