/*
 * Keeps a copy of a settings file that failed to load, then logs one error line. The line names
 * the load status and either the copy or the error that stopped the copy.
 */
#include "Main/DamagedFileCopy.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

namespace {

// Streams the bytes over so a large file costs no more than a buffer.
bool CopyFileAtomically(const std::wstring& from, const std::wstring& to) {
  platform::PosixFile source;
  if (!source.Open(from, O_RDONLY)) return false;
  return platform::SaveFileAtomically(to, [&source](platform::PosixFile& target) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const int64_t n = source.Read(buffer.data(), buffer.size());
      // errno is set from the source's error, so the strerror text in KeepDamagedFile reports the
      // read failure.
      if (n < 0) {
        errno = source.LastError();
        return false;
      }
      // A read of zero bytes marks the end of the file and lets the atomic save finish.
      if (n == 0) return true;
      if (target.Write(buffer.data(), static_cast<size_t>(n)) < 0) return false;
    }
  });
}

}  // namespace

std::wstring DamagedFileCopyPath(const std::wstring& path) { return path + L".damaged"; }

void KeepDamagedFile(const std::wstring& path, const fqx::CstLoadStatus& status) {
  std::wstring line = path + L": " + fqx::DescribeCstLoadStatus(status);
  const std::wstring copy = DamagedFileCopyPath(path);
  if (CopyFileAtomically(path, copy)) {
    line += L"; the file is kept as " + copy;
  } else {
    // errno is taken at once, before building the message could change it.
    const int error = errno;
    line += L"; no copy could be kept (" + platform::DecodeOsName(std::strerror(error)) + L")";
  }
  hdx::LibraryLogLine(LOG_CHANNEL_ERROR, line);
}
