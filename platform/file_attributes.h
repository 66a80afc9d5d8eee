// Windows file attributes and times of a file found on disk. Every function
// is reentrant and may be called from any thread.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win_time.h"

namespace platform {

constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

// The attributes Windows would show. Derived: directory for folders,
// read-only when the owner may not write, hidden for names starting with "."
// (but not "." and ".."), archive for regular files. On a FAT volume the
// stored DOS attributes win: read through `fd` when it is open, else by
// briefly opening `nativePath` (folders and regular files only). NORMAL when
// nothing else applies, as Windows reports it.
uint32_t WindowsAttributes(const std::string& nativePath, std::string_view name,
                           const struct statx& st, int fd = -1);

// True when the file at `nativePath` (a final symbolic link followed)
// exists and is read-only as WindowsAttributes tells it: such a file is not
// replaced by saving over it, whoever saves.
bool IsReadOnlyFile(const std::string& nativePath);

// statx with the basic fields and the birth time, without following a final
// symbolic link unless asked, and without triggering automounts. False on
// failure with errno set.
bool StatxPath(const std::string& nativePath, struct statx* out, bool followLinks = false);

// Creation is the birth time when the file system reports one, else the
// modification time. 0 for a time before 1601.
FILETIME CreationTime(const struct statx& st);
FILETIME WriteTime(const struct statx& st);
FILETIME AccessTime(const struct statx& st);

}  // namespace platform
