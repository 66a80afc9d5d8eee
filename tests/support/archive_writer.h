// Archives the tests make with libarchive's writer.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace hdxtest {

struct ArchiveMember {
  std::string name;       // bytes as the archive stores them
  std::wstring wideName;  // when set, handed to the writer as wide text instead
  std::string data;
  mode_t type = 0100000;  // AE_IFREG; AE_IFDIR, AE_IFLNK, AE_IFIFO, ...
  std::string link;       // symlink target, or hardlink source when `hardlink`
  bool hardlink = false;
  time_t mtime = 1700000000;
  mode_t perm = 0644;
  int64_t sparseSize = -1;  // a hole this long, `data` at its end
};

// format: a libarchive writer name ("zip", "pax", "7zip", "raw", ...);
// filter: null or a filter name ("gzip"); options: null or writer options;
// passphrase: null or the password members are encrypted with (zip).
std::string WriteArchive(const char* format, const char* filter, const std::vector<ArchiveMember>& members,
                         const char* options = nullptr, const char* passphrase = nullptr);

ArchiveMember MemberFile(const std::string& name, const std::string& data);
ArchiveMember MemberFolder(const std::string& name);  // mode 0755

}  // namespace hdxtest
