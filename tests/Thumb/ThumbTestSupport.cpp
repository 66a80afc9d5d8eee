/*
 * Test helpers that point the process's text log at a private temporary file, drain the log queue,
 * cap file sizes to stand in for a full disk, and build or take apart JPEG pictures and store
 * records. TextLogFile and FileSizeLimit are scoped: each constructor saves the global setting it
 * changes, and its destructor puts that setting back. Record writes the same four-byte length
 * field that ParseStore reads, so a test can build the bytes it expects a store to hold.
 */
#include "ThumbTestSupport.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Main/HDXSys.h"
#include "Main/LogQueue.h"
#include "Main/TextLog.h"
#include "Thumb/Image.h"
#include "Thumb/JpegCodec.h"
#include "libfqx/io/fqx_little_endian.h"
#include "platform/codepage.h"

namespace hdxtest {

void EnsureSystemTempFolder() {
  VantrelSys& sys = GetSys();
  // Sets up only while either path is still empty, so later calls reuse the first setup.
  if (sys.tempFilePath.empty() || sys.thumbTempFolder.empty()) sys.SetupTempFolder();
}

// The log's current path is kept so the destructor can restore it.
TextLogFile::TextLogFile() : m_previous(hdx::GetTextLog().GetPath()) {
  const char* base = std::getenv("TMPDIR");
  // mkstemp fills in the trailing XXXXXX in place. An unset or empty TMPDIR falls back to /tmp.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/hdxtextlog.XXXXXX";
  const int fd = ::mkstemp(templ.data());
  // Only the unique name is kept; the descriptor is closed at once.
  if (fd >= 0) ::close(fd);
  m_path = templ;
  hdx::GetTextLog().SetPath(platform::DecodeOsName(m_path));
}

TextLogFile::~TextLogFile() {
  // The path is restored before the file is unlinked, so the log never points at a removed file.
  hdx::GetTextLog().SetPath(m_previous);
  ::unlink(m_path.c_str());
}

std::vector<std::wstring> TextLogFile::Lines() const {
  // Pending text is flushed first, so lines logged just before the call are in the file.
  hdx::TextLogFlush();
  std::ifstream in(m_path, std::ios::binary);
  std::vector<std::wstring> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Drops the CR that CRLF line ends leave behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Everything up to and including the first "> " counts as the stamp, so "12:00> saved" gives
    // "saved". A line without it is kept whole.
    const size_t stamp = line.find("> ");
    lines.push_back(platform::DecodeOsName(stamp == std::string::npos ? line : line.substr(stamp + 2)));
  }
  return lines;
}

bool TextLogFile::Contains(const std::wstring& part) const {
  // Matches a substring of any stamp-free line. The file is read again through Lines on each call.
  for (const std::wstring& line : Lines())
    if (line.find(part) != std::wstring::npos) return true;
  return false;
}

// Flushing with no callback throws away whatever was queued earlier, so Take returns only later
// lines.
QueuedLines::QueuedLines() { hdx::GetLogQueue().Flush(nullptr); }

std::vector<std::wstring> QueuedLines::Take() {
  std::vector<std::wstring> lines;
  hdx::GetLogQueue().Flush([&](const std::wstring& line) { lines.push_back(line); });
  return lines;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &m_old);
  // With SIGXFSZ ignored, a write past the limit fails instead of ending the process. The old
  // handler is kept for the destructor.
  m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit changes; the hard limit is copied from the current one.
  rlimit limit = m_old;
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &m_old);
  ::signal(SIGXFSZ, m_oldHandler);
}

std::string FileBytes(const std::wstring& path) {
  std::ifstream in(platform::EncodeOsName(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool FileExists(const std::wstring& path) {
  struct stat st;
  // Uses lstat, so a symbolic link whose target is gone still counts as existing.
  return ::lstat(platform::EncodeOsName(path).c_str(), &st) == 0;
}

std::string JpegBytes(int width, int height, uint8_t red, uint8_t green, uint8_t blue, int quality) {
  // Three bytes per pixel. The product is taken in size_t, so a large width times height does not
  // overflow int.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = red;
    pixels[i + 1] = green;
    pixels[i + 2] = blue;
  }
  std::vector<uint8_t> jpeg;
  // An encoder failure gives an empty string.
  if (!hdx::EncodeJpeg(pixels.data(), width, height, 3, quality, &jpeg)) return {};
  return std::string(jpeg.begin(), jpeg.end());
}

bool DecodePicture(const std::string& bytes, PictureInfo* info) {
  hdx::Image image;
  if (!image.Decode(hdx::ImageBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                    hdx::kImageFormatUnknown))
    return false;
  info->width = image.GetWidth();
  info->height = image.GetHeight();
  info->channels = image.GetChannels();
  // Offset of the middle pixel: row height/2, column width/2, times channels. For 50x30 RGB this
  // is (15*50+25)*3 = 2325.
  const size_t at = (static_cast<size_t>(info->height / 2) * info->width + info->width / 2) * info->channels;
  // A one-channel image copies its grey value into all three entries. More channels read only the
  // first three.
  for (int c = 0; c < 3; ++c) info->centre[c] = image.GetPixels()[at + (info->channels == 1 ? 0 : c)];
  return true;
}

bool ParseStore(const std::string& bytes, StoreRecords* records) {
  records->clear();
  size_t pos = 0;
  while (pos < bytes.size()) {
    // Fewer than four bytes left cannot hold a length field, so a trailing fragment fails the
    // parse.
    if (bytes.size() - pos < 4) return false;
    const uint32_t length = fqx::GetU32(reinterpret_cast<const uint8_t*>(bytes.data() + pos));
    // Compared against the bytes after the field, so a record that runs past the end fails. The
    // check above keeps the subtraction from going below zero.
    if (length > bytes.size() - pos - 4) return false;
    // The offset is that of the length field. A 10-byte record followed by a 5-byte one gives
    // offsets 0 and 14.
    records->emplace_back(static_cast<uint32_t>(pos), bytes.substr(pos + 4, length));
    pos += 4 + size_t{length};
  }
  // Empty input gives true and no records.
  return true;
}

std::string Record(const std::string& jpeg) {
  uint8_t field[4];
  fqx::PutU32(field, static_cast<uint32_t>(jpeg.size()));
  return std::string(reinterpret_cast<const char*>(field), 4) + jpeg;
}

}  // namespace hdxtest
