// Helpers for the thumbnail store's tests: the system's temporary places,
// the text log and the log queue caught, JPEG files made and store files
// taken apart.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hdxtest {

// The system object's scratch file and thumbnail folder, made once.
void EnsureSystemTempFolder();

// Points the text log at a file of its own while it lives.
class TextLogFile {
 public:
  TextLogFile();
  ~TextLogFile();
  TextLogFile(const TextLogFile&) = delete;
  TextLogFile& operator=(const TextLogFile&) = delete;

  // The lines' texts, without their time stamps.
  std::vector<std::wstring> Lines() const;
  bool Contains(const std::wstring& part) const;

 private:
  std::wstring m_previous;
  std::string m_path;
};

// Empties the process's log queue first, and hands out what came since.
class QueuedLines {
 public:
  QueuedLines();
  std::vector<std::wstring> Take();
};

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);

// Writes past the soft file-size limit fail with EFBIG, instead of ending
// the process, for as long as it lives: a full disk on demand.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  sighandler_t m_oldHandler;
};

// A JPEG of a plain colour.
std::string JpegBytes(int width, int height, uint8_t red, uint8_t green, uint8_t blue, int quality = 90);

struct PictureInfo {
  int width = 0;
  int height = 0;
  int channels = 0;
  uint8_t centre[3] = {};  // RGB of the middle pixel
};
bool DecodePicture(const std::string& bytes, PictureInfo* info);

// A store's records from its first byte: offset and JPEG bytes. False when
// the bytes are not whole records back to back.
using StoreRecords = std::vector<std::pair<uint32_t, std::string>>;
bool ParseStore(const std::string& bytes, StoreRecords* records);
// One record as the store keeps it.
std::string Record(const std::string& jpeg);

}  // namespace hdxtest
