// Archives made by the tests with libarchive's writer.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace arctest {

struct Member {
  std::string name;   // bytes as the archive stores them
  std::string data;
  mode_t type = 0100000;  // AE_IFREG
  std::string link;       // symlink target, or hardlink source when `hardlink`
  bool hardlink = false;
  time_t mtime = 1700000000;
  mode_t perm = 0644;
  int64_t sparseSize = -1;  // a hole this long with `data` at its end
  std::wstring wideName;    // when set, given to the writer as wide text
};

// format: a libarchive writer name ("zip", "pax", "7zip", "raw", ...);
// filter: null or a filter name ("gzip"); options: null or writer options.
std::string WriteArchive(const char* format, const char* filter, const std::vector<Member>& members,
                         const char* options = nullptr);

}  // namespace arctest
