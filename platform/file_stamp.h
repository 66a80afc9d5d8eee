// What tells that a file changed since it was last looked at: its device,
// inode, size and update time to the nanosecond. A save replaces the file,
// so a new inode tells it even when size and time stay.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct FileStamp {
  bool present = false;  // false: the name led to no file
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` leads to, links followed.
FileStamp StampOf(const std::string& path);

}  // namespace platform
