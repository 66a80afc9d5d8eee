// What happens to a settings file that did not read cleanly: the program
// goes on with what it could take, and the file itself must survive the
// next save, which would otherwise write the shortened list over it.
#pragma once

#include <string>

#include "libfqx/cst/fqx_cst_load_status.h"

// Copies the file at `path` to `path` + ".damaged" (replacing an older
// copy) and logs one line on the library log's error channel: the file,
// why and where the load stopped, and where the copy is. UI thread.
void KeepDamagedFile(const std::wstring& path, const fqx::CstLoadStatus& status);

// The name of the copy KeepDamagedFile makes.
std::wstring DamagedFileCopyPath(const std::wstring& path);
