// Reads folders the way the scan walks them: one directory open at a time,
// its entries in the order the directory lists them, each looked at with
// statx without following a symbolic link or triggering an automount.
// What it learns from the first folder it opens (the file system's device
// and whether it is FAT) serves every later folder, so a walk can stay on
// the file system it started on. Paths have no length limit.
//
// One thread at a time. The name Next returns stays valid until the next
// call of Next or Open.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix_file.h"

namespace hdx::MakeCatalog {

class FolderLister {
 public:
  FolderLister();
  FolderLister(const FolderLister&) = delete;
  FolderLister& operator=(const FolderLister&) = delete;

  // Opens the folder at `native` (a path ending with "/"), closing the one
  // before. False when it cannot be opened (Error()).
  bool Open(const std::string& native);
  // The next entry's name other than "." and "..", or null at the end or
  // on a read error (Failed()).
  const char* Next();
  bool Failed() const { return m_failed; }
  // The errno of the failed Open or Next.
  int Error() const { return m_error; }
  // The entry of the open folder named `name`; false with errno set when
  // it is gone (ENOENT) or cannot be looked at.
  bool Stat(const char* name, struct statx* out) const;
  // Whether the open folder may be searched, so that an entry Stat refuses
  // is refused alone; false with errno set (a folder that may be read but
  // not searched refuses every entry).
  bool Searchable() const;

  // The Windows attributes of an entry of the folder at `native`: on a FAT
  // volume its stored DOS attributes, read through its full path.
  uint32_t Attributes(const std::string& native, const char* name, const struct statx& st);
  // Whether a walk goes into this folder entry: it lies on the file system
  // of the first folder opened (or that is not known).
  bool Enters(const struct statx& st) const;

  // Forgets the first folder, for a walk from another root.
  void Reset();

 private:
  platform::PosixFile m_dir;
  std::vector<char> m_buffer;  // serves every folder
  size_t m_pos = 0;
  size_t m_end = 0;
  bool m_failed = false;
  int m_error = 0;
  bool m_deviceKnown = false;
  uint32_t m_major = 0;
  uint32_t m_minor = 0;
  bool m_fat = false;
  std::string m_path;
};

}  // namespace hdx::MakeCatalog
