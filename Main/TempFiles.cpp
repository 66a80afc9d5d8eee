/*
 * Gives new temporary file names in the process's private temporary folder and empties working
 * folders. Both clean-up helpers check IsUsableFolder first, list the folder with opendir and
 * readdir while skipping "." and "..", and close the listing through SafeFindClose.
 * DeleteTempFolder unlinks entries while listing and stops at the first failure.
 * DeleteFilesInFolder gathers the names first and deletes them only after the listing is closed.
 */
#include "Main/TempFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "Main/LibraryLog.h"
#include "libfqx/app/fqx_find_helpers.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"

namespace {

// Some file systems report DT_UNKNOWN, and then fstatat decides without following links. A link to
// a folder therefore counts as not a folder, and the link itself is removed.
bool IsFolderEntry(const dirent& entry, int folderFd) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat st;
  return fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// True for "." and ".." only; a name such as ".profile" gives false.
bool IsDotName(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

std::wstring JoinPath(const std::wstring& folder, const char* name) {
  std::wstring path = folder;
  // "/tmp/w" and "/tmp/w/" both give "/tmp/w/<name>".
  if (path.empty() || path.back() != L'/') path += L'/';
  return path + platform::DecodeOsName(name);
}

}  // namespace

bool IsUsableFolder(const std::wstring& folder) { return !folder.empty() && folder.front() == L'/'; }

std::wstring MakeTempFile(const std::wstring& prefix) { return platform::ProcessTempFolder().MakeTempFile(prefix); }

std::wstring MakeDefaultTempFile() { return MakeTempFile(L"HDX"); }

bool DeleteTempFolder(const std::wstring& folder) {
  if (!IsUsableFolder(folder)) return false;
  const std::string native = platform::EncodeOsName(folder);
  DIR* listing = opendir(native.c_str());
  if (!listing) return false;
  const int fd = dirfd(listing);
  bool ok = true;
  while (dirent* entry = readdir(listing)) {
    if (IsDotName(entry->d_name)) continue;
    // Flag 0 removes files and links only; a sub-folder fails here and ends the walk.
    if (unlinkat(fd, entry->d_name, 0) != 0) {
      ok = false;
      break;
    }
  }
  fqx::SafeFindClose(&listing);
  if (!ok) return false;
  // Reached only when every entry was removed, so rmdir meets an empty folder.
  return rmdir(native.c_str()) == 0;
}

void DeleteFilesInFolder(const std::wstring& folder) {
  if (!IsUsableFolder(folder)) return;
  const std::string native = platform::EncodeOsName(folder);
  DIR* listing = opendir(native.c_str());
  if (!listing) return;
  std::vector<std::string> files;
  while (dirent* entry = readdir(listing)) {
    if (!IsDotName(entry->d_name) && !IsFolderEntry(*entry, dirfd(listing))) files.emplace_back(entry->d_name);
  }
  fqx::SafeFindClose(&listing);
  for (const std::string& name : files) {
    const std::wstring path = JoinPath(folder, name.c_str());
    if (unlink(platform::EncodeOsName(path).c_str()) == 0) {
      hdx::LibraryLogLine(LOG_CHANNEL_TRACE, fqx::FormatString(L"  Delete '%s'", path.c_str()));
    }
  }
}
