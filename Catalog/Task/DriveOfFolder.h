// Which drive holds a folder: the mount that holds it, whatever path
// reaches it (fqx::FindFolderDrive).
#pragma once

#include <string>

#include "libfqx/shell/fqx_drive_info.h"

namespace hdx {

// The drive holding the folder at the absolute `path`, with its volume
// information and free space, and the folder below its mount point (""
// for the mount point itself). False when no drive holds it or its volume
// cannot be read; `notADrive`, when given, then names the mount holding
// the folder where that is neither a drive nor a RAM disk ("/proc
// (proc)"), and is empty otherwise; `mountsUnread` tells why the mounts
// could not be read (FqxFolderDrive::mountsUnread).
bool DriveOfFolder(const std::string& path, fqx::FqxDriveInfo* drive, std::wstring* below,
                   std::wstring* notADrive = nullptr, std::wstring* mountsUnread = nullptr);

}  // namespace hdx
