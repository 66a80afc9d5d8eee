/*
 * Checks where an archive member may be written, and writes it there. A member name is reduced to
 * its last part once absolute and climbing names are refused. The output folder is resolved and
 * must lie inside the process's temporary folder. The data is copied from the reader into a fresh
 * part file beside the target, which is renamed into place only when complete, and file-system
 * errors are mapped to the archive error codes.
 */
#include "libfqx/arc/fqx_arc_extract.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "libfqx/arc/fqx_arc_library.h"
#include "libfqx/arc/fqx_arc_reader.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "platform/temp_folder.h"

namespace fqx::arc_detail {
namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Empty when the path cannot be resolved, for instance when it does not exist.
std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out(real);
  free(real);
  return out;
}

int WriteError(int error) {
  if (error == ENOSPC || error == EDQUOT) return ERROR_DISK_SPACE;
  if (error == ENAMETOOLONG) return ERROR_LONG_FILE_NAME;
  if (error == EROFS) return ERROR_READ_ONLY;
  return ERROR_CANNOT_WRITE;
}

// A name in the folder that no member can take: members never begin with
// ".hdx-part-" and a number in that form.
std::string PartName(unsigned attempt) {
  char name[64];
  std::snprintf(name, sizeof name, ".hdx-part-%ld-%u", static_cast<long>(getpid()), attempt);
  return name;
}

}  // namespace

bool CleanMemberBaseName(const std::wstring& memberName, std::wstring* baseName) {
  if (memberName.empty() || IsSeparator(memberName[0])) return false;
  const wchar_t drive = memberName[0];
  if (memberName.size() >= 3 && ((drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z')) &&
      memberName[1] == L':' && IsSeparator(memberName[2]))
    return false;
  if (IsSeparator(memberName.back())) return false;
  size_t start = 0;
  std::wstring part;
  // Every part between separators is checked: "docs/a.txt" ends with the part "a.txt" as its base
  // name, while "a/../b" is refused.
  while (start <= memberName.size()) {
    size_t end = start;
    while (end < memberName.size() && !IsSeparator(memberName[end])) ++end;
    part.assign(memberName, start, end - start);
    if (part == L"..") return false;
    start = end + 1;
  }
  if (part.empty() || part == L".") return false;
  *baseName = part;
  return true;
}

std::string ExtractFolderInsideTemp(const std::wstring& folder) {
  if (folder.empty() || folder[0] != L'/') return {};
  const std::wstring temp = platform::ProcessTempFolder().Path();
  if (temp.empty()) return {};
  const std::string realTemp = RealPath(platform::EncodeOsName(temp));
  const std::string realFolder = RealPath(platform::EncodeOsName(folder));
  if (realTemp.empty() || realFolder.empty()) return {};
  struct stat st;
  if (stat(realFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  // Comparing with the trailing slash keeps a sibling such as "/tmp/abc2" from passing as inside
  // "/tmp/abc".
  if (realFolder != realTemp && realFolder.compare(0, realTemp.size() + 1, realTemp + "/") != 0) return {};
  return realFolder;
}

int WriteCurrentMember(ArcReader& reader, const std::string& folderNative, const std::wstring& baseName) {
  platform::PosixFile folder;
  // The part file, the rename and the unlink all act relative to this descriptor, so they reach
  // the folder opened here even if its path is changed afterwards.
  if (!folder.OpenNative(folderNative, O_RDONLY | O_DIRECTORY | O_NOFOLLOW)) return ERROR_MAKEDIRECTORY;
  const std::string target = platform::EncodeOsName(baseName);

  std::string part;
  platform::PosixFile out;
  // A part name already taken moves on to the next number; any other error stops at once.
  for (unsigned attempt = 0; attempt < 100 && !out.IsOpen(); ++attempt) {
    part = PartName(attempt);
    const int fd = platform::AboveStandardDescriptors(
        openat(folder.fd(), part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd >= 0) {
      out = platform::PosixFile(fd);
    } else if (errno != EEXIST) {
      return WriteError(errno);
    }
  }
  if (!out.IsOpen()) return ERROR_TMP_OPEN;

  std::vector<char> block(64 * 1024);
  int result = 0;
  for (;;) {
    // ReadData gives 0 at the member's end and a negated error code on failure.
    const int64_t n = reader.ReadData(block.data(), block.size());
    if (n == 0) break;
    if (n < 0) {
      result = static_cast<int>(-n);
      break;
    }
    if (out.Write(block.data(), static_cast<size_t>(n)) < 0) {
      result = WriteError(out.LastError());
      break;
    }
  }
  // A write error may surface only when the file is closed, so the close is checked too.
  if (!result && !out.Close()) result = WriteError(out.LastError());
  if (!result && renameat(folder.fd(), part.c_str(), folder.fd(), target.c_str()) != 0) result = WriteError(errno);
  if (result) unlinkat(folder.fd(), part.c_str(), 0);
  return result;
}

}  // namespace fqx::arc_detail
