/*
 * Takes the stamp of a file by stat, which follows links; a name that cannot be stat'ed gives an
 * empty stamp marked not present.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace platform {

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.present = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.seconds = st.st_mtim.tv_sec;
  stamp.nanoseconds = st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace platform
