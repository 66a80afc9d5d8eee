// Opening a directory of a scan whatever the length of its path: paths
// longer than the kernel takes in one call are opened a segment at a time.
#pragma once

#include <string>

namespace hdx::MakeCatalog {

// An open descriptor of the directory at `path` (O_RDONLY, close-on-exec),
// or -1 with errno set. The last part is never a symbolic link.
int OpenDirectory(const std::string& path);

}  // namespace hdx::MakeCatalog
