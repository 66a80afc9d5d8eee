/*
 * Closes a directory listing at most once, and recognises the "." and ".." entries of a listing
 * even when it gives no entry type.
 */
#include "libfqx/app/fqx_find_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace fqx {

void SafeFindClose(DIR** listing) {
  if (!listing || !*listing) return;
  closedir(*listing);
  *listing = nullptr;
}

bool IsDotDirectory(const dirent& entry, int folderFd) {
  if (std::strcmp(entry.d_name, ".") != 0 && std::strcmp(entry.d_name, "..") != 0) return false;
  if (entry.d_type == DT_DIR) return true;
  // With the type unknown, the entry is checked relative to the listing's folder without following
  // links; without a folder descriptor the answer is false.
  if (entry.d_type != DT_UNKNOWN || folderFd < 0) return false;
  // Some file systems leave the type out of the listing.
  struct stat st;
  if (fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISDIR(st.st_mode);
}

}  // namespace fqx
