#include "libfqx/arc/fqx_arc_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cerrno>
#include <vector>

#include "libfqx/arc/fqx_arc_member.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "platform/codepage.h"

namespace fqx::arc_detail {
namespace {

constexpr size_t kReadBlock = 64 * 1024;

// libarchive converts names through the thread's locale: under "C" a 7z or
// RAR name that is not ASCII has no form at all. Every call runs under
// C.UTF-8, whatever the program set.
class Utf8LocaleScope {
 public:
  Utf8LocaleScope() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8) m_previous = uselocale(utf8);
  }
  ~Utf8LocaleScope() {
    if (m_previous) uselocale(m_previous);
  }
  Utf8LocaleScope(const Utf8LocaleScope&) = delete;
  Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

 private:
  locale_t m_previous = static_cast<locale_t>(0);
};

bool EnableFormats(struct archive* a, int32_t id) {
  switch (id) {
    case ARCHIVER_UNLHA:
      return archive_read_support_format_lha(a) == ARCHIVE_OK;
    case ARCHIVER_UNZIP:
    case ARCHIVER_ZIP:
      // The central directory is the member list, and it is found behind a
      // self-extractor's program too; the streaming reader, which bids lower,
      // reads an empty zip, which has nothing but the directory's end.
      return archive_read_support_format_zip_seekable(a) == ARCHIVE_OK &&
             archive_read_support_format_zip_streamable(a) == ARCHIVE_OK;
    case ARCHIVER_CAB:
      return archive_read_support_format_cab(a) == ARCHIVE_OK;
    case ARCHIVER_TAR:
      // "bz2" and "gz" may hold a bare compressed file: the raw format lists
      // it as one member.
      archive_read_support_filter_all(a);
      return archive_read_support_format_tar(a) == ARCHIVE_OK &&
             archive_read_support_format_raw(a) == ARCHIVE_OK;
    case ARCHIVER_UNRAR:
      return archive_read_support_format_rar(a) == ARCHIVE_OK &&
             archive_read_support_format_rar5(a) == ARCHIVE_OK;
    case ARCHIVER_SEVENZIP:
      return archive_read_support_format_7zip(a) == ARCHIVE_OK;
    default:
      return false;
  }
}

// Errors of opening the archive file; anything but a regular file (a link,
// FIFO, device or folder) counts as not found.
int ErrorFromErrno(int error) {
  if (error == ENOMEM) return ERROR_ENOUGH_MEMORY;
  if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == EISDIR || error == ENXIO ||
      error == EAGAIN)
    return ERROR_NOT_FIND_ARC_FILE;
  return ERROR_ARCHIVE_FILE_OPEN;
}

// The name of the one member of a bare compressed file: the file's name
// without its last extension, as archivers list it.
std::wstring RawMemberName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  std::wstring base = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = base.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) base.resize(dot);
  return base.empty() ? L"data" : base;
}

}  // namespace

bool HasReader(int32_t id) {
  switch (id) {
    case ARCHIVER_UNLHA:
    case ARCHIVER_UNZIP:
    case ARCHIVER_CAB:
    case ARCHIVER_TAR:
    case ARCHIVER_UNRAR:
    case ARCHIVER_SEVENZIP:
    case ARCHIVER_ZIP:
      return true;
    default:
      return false;
  }
}

ArcReader::ArcReader(int32_t id) : m_id(id) {}

ArcReader::~ArcReader() {
  if (!m_archive) return;
  Utf8LocaleScope locale;
  archive_read_free(m_archive);
}

int ArcReader::OpenFile(const std::wstring& path) {
  if (!m_file.OpenRegular(path)) return Fail(ErrorFromErrno(m_file.LastError()));
  Utf8LocaleScope locale;
  m_archive = archive_read_new();
  if (!m_archive) return Fail(ERROR_ENOUGH_MEMORY);
  if (!EnableFormats(m_archive, m_id)) return Fail(ERROR_NOT_SUPPORT);
  m_rawName = RawMemberName(path);
  if (archive_read_open_fd(m_archive, m_file.fd(), kReadBlock) != ARCHIVE_OK) {
    const int error = archive_errno(m_archive);
    return Fail(ErrorFromErrno(error));
  }
  return 0;
}

int ArcReader::OpenMemory(const void* data, size_t size) {
  Utf8LocaleScope locale;
  m_archive = archive_read_new();
  if (!m_archive) return Fail(ERROR_ENOUGH_MEMORY);
  if (!EnableFormats(m_archive, m_id)) return Fail(ERROR_NOT_SUPPORT);
  m_rawName = L"data";
  if (archive_read_open_memory(m_archive, data, size) != ARCHIVE_OK) return Fail(ERROR_NOT_ARC_FILE);
  return 0;
}

int ArcReader::Fail(int code) {
  m_error = code;
  m_entry = nullptr;
  return code;
}

int ArcReader::ErrorFromArchive() const {
  const int error = archive_errno(m_archive);
  if (error == ENOMEM) return ERROR_ENOUGH_MEMORY;
  if (error == EIO) return ERROR_CANNOT_READ;
  if (archive_read_has_encrypted_entries(m_archive) > 0) return ERROR_PASSWORD_FILE;
  return ERROR_HEADER_BROKEN;
}

int ArcReader::Next(INDIVIDUALINFO* info, uint32_t* attributes, uint64_t measureLimit) {
  if (m_error) return m_error;
  if (!m_archive) return Fail(ERROR_HARC_ISNOT_OPENED);
  Utf8LocaleScope locale;
  struct archive_entry* entry = nullptr;
  const int r = archive_read_next_header(m_archive, &entry);
  const bool first = m_first;
  m_first = false;
  const int format = archive_format(m_archive);
  // The raw format takes any bytes; without a compression filter they are
  // no archive at all.
  const bool raw = format == ARCHIVE_FORMAT_RAW;
  if (first && (format == 0 || (raw && archive_filter_count(m_archive) < 2)))
    return Fail(ERROR_NOT_ARC_FILE);
  if (r == ARCHIVE_EOF) {
    m_entry = nullptr;
    return -1;
  }
  if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return Fail(ErrorFromArchive());
  m_entry = entry;

  INDIVIDUALINFO out;
  if (raw) {
    out.fileName = m_rawName;
  } else if (const char* name = archive_entry_pathname(entry)) {
    out.fileName = DecodeMemberName(name);
  } else if (const wchar_t* wide = archive_entry_pathname_w(entry)) {
    out.fileName = wide;
  }
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
    out.originalSize = static_cast<uint64_t>(archive_entry_size(entry));
  } else if (raw && measureLimit > 0) {
    std::vector<char> block(kReadBlock);
    uint64_t count = 0;
    la_ssize_t n;
    while (count <= measureLimit && (n = archive_read_data(m_archive, block.data(), block.size())) > 0)
      count += static_cast<uint64_t>(n);
    out.originalSize = count <= measureLimit ? count : 0;
  }
  if (archive_entry_mtime_is_set(entry)) {
    const platform::FILETIME utc =
        platform::FileTimeFromUnix(archive_entry_mtime(entry), archive_entry_mtime_nsec(entry));
    platform::FILETIME local = 0;
    if (utc && platform::FileTimeToLocalFileTime(utc, &local)) {
      out.localWriteTime = local;
      ToDosDateTime(local, &out.date, &out.time);
    }
  }
  const bool encrypted = archive_entry_is_encrypted(entry) != 0;
  const mode_t mode = raw ? (AE_IFREG | 0644) : archive_entry_mode(entry);
  if (attributes) *attributes = MemberAttributes(mode, out.fileName, encrypted);
  if (info) *info = std::move(out);
  return 0;
}

bool ArcReader::CurrentIsPlainFile() const {
  if (!m_entry) return false;
  if (archive_format(m_archive) == ARCHIVE_FORMAT_RAW) return true;
  return archive_entry_filetype(m_entry) == AE_IFREG && !archive_entry_hardlink(m_entry) &&
         !archive_entry_symlink(m_entry);
}

bool ArcReader::CurrentIsEncrypted() const {
  return m_entry && archive_entry_is_data_encrypted(m_entry) != 0;
}

int64_t ArcReader::ReadData(void* buffer, size_t size) {
  if (!m_entry) return -ERROR_HARC_ISNOT_OPENED;
  Utf8LocaleScope locale;
  const la_ssize_t n = archive_read_data(m_archive, buffer, size);
  if (n >= 0) return n;
  const int error = archive_errno(m_archive);
  if (error == ENOMEM) return -ERROR_ENOUGH_MEMORY;
  if (error == EIO) return -ERROR_CANNOT_READ;
  if (CurrentIsEncrypted()) return -ERROR_PASSWORD_FILE;
  return -ERROR_FILE_CRC;
}

}  // namespace fqx::arc_detail
