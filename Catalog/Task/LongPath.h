// Opening a directory of a scan whatever the length of its path: paths
// longer than the kernel takes in one call are opened a segment at a time.
#pragma once

#include <string>

#include "platform/posix_file.h"

namespace hdx::MakeCatalog {

// An open descriptor of the directory at `path` (O_RDONLY, close-on-exec),
// or -1 with errno set. The last part is never a symbolic link.
int OpenDirectory(const std::string& path);

// A path to the file at `path` that the kernel takes in one call: `path`
// itself when it is short enough, else the file's name below the open
// descriptor of its folder (through /proc/<pid>/fd, so child processes
// given the path reach it too), which `*folder` keeps open while the path
// is used. `path` unchanged when the folder cannot be
// opened, so the caller's open fails as it would have.
std::string ShortFilePath(const std::string& path, platform::PosixFile* folder);

}  // namespace hdx::MakeCatalog
