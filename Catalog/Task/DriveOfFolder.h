// Which drive holds a folder: the mounted volume whose mount point is the
// longest that leads to it.
#pragma once

#include <string>

#include "libfqx/shell/fqx_drive_info.h"

namespace hdx {

// The drive (mount point) holding the folder at the absolute, resolved
// `path`, with its volume information and free space, and the folder below
// its mount point ("" for the mount point itself). False when no drive
// holds it or its volume cannot be read.
bool DriveOfFolder(const std::string& path, fqx::FqxDriveInfo* drive, std::wstring* below);

}  // namespace hdx
