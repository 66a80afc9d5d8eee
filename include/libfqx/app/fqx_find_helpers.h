// Folder listing helpers shared by the catalog building and the clean-up of
// temporary folders: closing a listing once, and telling "." and ".." apart.
#pragma once

#include <dirent.h>

namespace fqx {

// Closes an open listing and sets it to null; null is left alone.
void SafeFindClose(DIR** listing);

// True only for a folder entry named "." or "..". `folderFd` is the listed
// folder's descriptor, used when the entry does not carry its type (the
// entry is then looked at without following a link); -1 makes an entry of
// unknown type count as no folder.
bool IsDotDirectory(const dirent& entry, int folderFd);

}  // namespace fqx
