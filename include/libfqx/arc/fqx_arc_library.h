// One archiver as the manager sees it: the entry points of the common
// archiver interface that the program calls, held as a table in which an
// empty entry stands for an export the library lacks. The libraries behind
// them are ours over libarchive (fqx_arc_libarchive.h); tests put fakes in
// their place.
//
// Entries of one library are called by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win_time.h"

namespace fqx {

// An open archive of one library; 0 means none.
using FqxArcHandle = uint32_t;

// The results of the interface: 0 is success, -1 from FindFirst and FindNext
// means the members ran out, anything else is one of these codes.
inline constexpr int ERROR_DISK_SPACE = 0x8005;
inline constexpr int ERROR_READ_ONLY = 0x8006;
inline constexpr int ERROR_USER_SKIP = 0x8007;
inline constexpr int ERROR_UNKNOWN_TYPE = 0x8008;
inline constexpr int ERROR_METHOD = 0x8009;
inline constexpr int ERROR_PASSWORD_FILE = 0x800A;
inline constexpr int ERROR_VERSION = 0x800B;
inline constexpr int ERROR_FILE_CRC = 0x800C;
inline constexpr int ERROR_FILE_OPEN = 0x800D;
inline constexpr int ERROR_MORE_FRESH = 0x800E;
inline constexpr int ERROR_NOT_EXIST = 0x800F;
inline constexpr int ERROR_ALREADY_EXIST = 0x8010;
inline constexpr int ERROR_TOO_MANY_FILES = 0x8011;
inline constexpr int ERROR_MAKEDIRECTORY = 0x8012;
inline constexpr int ERROR_CANNOT_WRITE = 0x8013;
inline constexpr int ERROR_HUFFMAN_CODE = 0x8014;
inline constexpr int ERROR_COMMENT_HEADER = 0x8015;
inline constexpr int ERROR_HEADER_CRC = 0x8016;
inline constexpr int ERROR_HEADER_BROKEN = 0x8017;
inline constexpr int ERROR_ARCHIVE_FILE_OPEN = 0x8018;
inline constexpr int ERROR_NOT_ARC_FILE = 0x8019;
inline constexpr int ERROR_CANNOT_READ = 0x801A;
inline constexpr int ERROR_FILE_STYLE = 0x801B;
inline constexpr int ERROR_COMMAND_NAME = 0x801C;
inline constexpr int ERROR_MORE_HEAP_MEMORY = 0x801D;
inline constexpr int ERROR_ENOUGH_MEMORY = 0x801E;
inline constexpr int ERROR_ALREADY_RUNNING = 0x801F;
inline constexpr int ERROR_USER_CANCEL = 0x8020;
inline constexpr int ERROR_HARC_ISNOT_OPENED = 0x8021;
inline constexpr int ERROR_NOT_SEARCH_MODE = 0x8022;
inline constexpr int ERROR_NOT_SUPPORT = 0x8023;
inline constexpr int ERROR_TIME_STAMP = 0x8024;
inline constexpr int ERROR_TMP_OPEN = 0x8025;
inline constexpr int ERROR_LONG_FILE_NAME = 0x8026;
inline constexpr int ERROR_ARC_READ_ONLY = 0x8027;
inline constexpr int ERROR_SAME_NAME_FILE = 0x8028;
inline constexpr int ERROR_NOT_FIND_ARC_FILE = 0x8029;
inline constexpr int ERROR_RESPONSE_READ = 0x802A;
inline constexpr int ERROR_NOT_FILENAME = 0x802B;
inline constexpr int ERROR_INVALID_PATH = 0x8049;

// Attribute bits of a member, as GetAttribute answers them.
inline constexpr uint32_t kArcAttributeReadOnly = 0x01;
inline constexpr uint32_t kArcAttributeHidden = 0x02;
inline constexpr uint32_t kArcAttributeSystem = 0x04;
inline constexpr uint32_t kArcAttributeLabel = 0x08;
inline constexpr uint32_t kArcAttributeDirectory = 0x10;
inline constexpr uint32_t kArcAttributeArchive = 0x20;
inline constexpr uint32_t kArcAttributeEncrypted = 0x40;

// The member record FindFirst and FindNext fill. The size is 64-bit so
// members of 4 GiB and more keep their size.
struct INDIVIDUALINFO {
  uint64_t originalSize = 0;  // uncompressed; 0 when the archive does not say
  uint16_t date = 0;          // MS-DOS date and time of the last write, local,
  uint16_t time = 0;          // in 2-second steps; both 0 when the archive has none
  platform::FILETIME localWriteTime = 0;  // the same instant to 100 ns, local; 0: none
  std::wstring fileName;  // as the archive names the member, CP932 unless valid UTF-8
};

// What the command entry is asked to do: extract one member, without its
// folders, into a folder. Texts are plain (not quoted).
struct FqxArcExtractRequest {
  std::wstring archivePath;
  std::wstring outputFolder;
  std::wstring memberName;
  bool quiet = false;
};

struct FqxArcEntryPoints {
  // The version times 100.
  std::function<int()> getVersion;
  // The command entry: 0 on success, else an error code.
  std::function<int(const FqxArcExtractRequest&)> command;
  // Non-zero when the file is an archive of this library (mode 0 or 1).
  std::function<int(const std::wstring& path, int mode)> checkArchive;
  // An open handle, 0 on failure.
  std::function<FqxArcHandle(const std::wstring& path, int mode)> openArchive;
  std::function<int(FqxArcHandle)> closeArchive;
  std::function<int(FqxArcHandle, const std::wstring& wildcard, INDIVIDUALINFO*)> findFirst;
  std::function<int(FqxArcHandle, INDIVIDUALINFO*)> findNext;
  // Attribute bits of the member the last find returned.
  std::function<int(FqxArcHandle)> getAttribute;
  // Ours, no export of the interface: lets go of what the library keeps
  // open between extractions.
  std::function<void()> releaseReader;
};

// A loaded archiver library: the record's module. Destroying it unloads it.
class FqxArcLibrary {
 public:
  FqxArcLibrary() = default;
  virtual ~FqxArcLibrary() = default;
  FqxArcLibrary(const FqxArcLibrary&) = delete;
  FqxArcLibrary& operator=(const FqxArcLibrary&) = delete;

  FqxArcEntryPoints entries;
};

// Loads a library by file name and API prefix; null when it does not load.
using FqxArcLoader =
    std::function<std::unique_ptr<FqxArcLibrary>(const std::wstring& fileName, const std::string& prefix)>;

}  // namespace fqx
