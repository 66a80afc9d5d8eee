#include "libfqx/arc/fqx_arc_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cerrno>
#include <vector>

#include "libfqx/arc/fqx_arc_member.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/text/fqx_string_helpers.h"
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

bool EnableFormats(struct archive* a, int32_t id, bool tarName) {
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
      // "bz2" and "gz" may hold a bare compressed file, which the raw
      // format lists as one member (the empty format when it holds
      // nothing). Tar only where the name says so: a bare file's content may
      // begin with a block of zeros (a disc image), which the tar reader
      // would take for an empty archive and win with.
      archive_read_support_filter_all(a);
      if (tarName && archive_read_support_format_tar(a) != ARCHIVE_OK) return false;
      return archive_read_support_format_raw(a) == ARCHIVE_OK && archive_read_support_format_empty(a) == ARCHIVE_OK;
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

std::wstring BaseName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The name of the one member of a bare compressed file: the file's name
// without its last extension, as archivers list it.
std::wstring RawMemberName(const std::wstring& path) {
  std::wstring base = BaseName(path);
  const size_t dot = base.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) base.resize(dot);
  return base.empty() ? L"data" : base;
}

// ".tar", a compressed tar's own extension, or ".tar." and one more.
bool NameSaysTar(const std::wstring& path) {
  const std::wstring base = BaseName(path);
  for (const wchar_t* extension : {L".tar", L".tgz", L".taz", L".tbz", L".tbz2", L".tb2", L".txz", L".tlz", L".tzst"})
    if (EndsWithIgnoringAsciiCase(base, extension)) return true;
  const size_t dot = base.find_last_of(L'.');
  return dot != std::wstring::npos && EndsWithIgnoringAsciiCase(std::wstring_view(base).substr(0, dot), L".tar");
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

int ArcReader::Start(const std::wstring& name) {
  m_archive = archive_read_new();
  if (!m_archive) return Fail(ERROR_ENOUGH_MEMORY);
  m_tarName = NameSaysTar(name);
  m_rawName = RawMemberName(name);
  if (!EnableFormats(m_archive, m_id, m_tarName)) return Fail(ERROR_NOT_SUPPORT);
  return 0;
}

int ArcReader::OpenFile(const std::wstring& path) {
  if (!m_file.OpenRegular(path)) return Fail(ErrorFromErrno(m_file.LastError()));
  Utf8LocaleScope locale;
  if (const int error = Start(path)) return error;
  if (archive_read_open_fd(m_archive, m_file.fd(), kReadBlock) != ARCHIVE_OK) {
    const int error = archive_errno(m_archive);
    return Fail(ErrorFromErrno(error));
  }
  return 0;
}

int ArcReader::OpenMemory(const void* data, size_t size, const std::wstring& name) {
  Utf8LocaleScope locale;
  if (const int error = Start(name)) return error;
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
  if (m_emptyMember != EmptyMember::kNone) {
    m_emptyMember = EmptyMember::kGiven;
    return -1;
  }
  Utf8LocaleScope locale;
  struct archive_entry* entry = nullptr;
  const int r = archive_read_next_header(m_archive, &entry);
  const bool first = m_first;
  m_first = false;
  const int format = archive_format(m_archive);
  // The raw and empty formats take any bytes; without a compression filter
  // they are no archive at all.
  const bool raw = format == ARCHIVE_FORMAT_RAW;
  const bool empty = format == ARCHIVE_FORMAT_EMPTY;
  if (first && (format == 0 || ((raw || empty) && archive_filter_count(m_archive) < 2)))
    return Fail(ERROR_NOT_ARC_FILE);
  m_entry = nullptr;
  // An empty tar is an archive without members; a bare file is one member
  // however little it holds.
  if (empty && !m_tarName) {
    m_emptyMember = EmptyMember::kCurrent;
  } else if (r == ARCHIVE_EOF) {
    return -1;
  } else if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
    return Fail(ErrorFromArchive());
  } else {
    m_entry = entry;
  }

  INDIVIDUALINFO out;
  const bool bare = raw || empty;
  if (bare) {
    out.fileName = m_rawName;
  } else if (const char* name = archive_entry_pathname(entry)) {
    out.fileName = DecodeMemberName(name);
  } else if (const wchar_t* wide = archive_entry_pathname_w(entry)) {
    out.fileName = wide;
  }
  if (m_entry && archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
    out.originalSize = static_cast<uint64_t>(archive_entry_size(entry));
  } else if (raw && measureLimit > 0) {
    std::vector<char> block(kReadBlock);
    uint64_t count = 0;
    la_ssize_t n;
    while (count <= measureLimit && (n = archive_read_data(m_archive, block.data(), block.size())) > 0)
      count += static_cast<uint64_t>(n);
    out.originalSize = count <= measureLimit ? count : 0;
  }
  if (m_entry && archive_entry_mtime_is_set(entry)) {
    const platform::FILETIME utc =
        platform::FileTimeFromUnix(archive_entry_mtime(entry), archive_entry_mtime_nsec(entry));
    platform::FILETIME local = 0;
    if (utc && platform::FileTimeToLocalFileTime(utc, &local)) {
      out.localWriteTime = local;
      ToDosDateTime(local, &out.date, &out.time);
    }
  }
  const bool encrypted = m_entry && archive_entry_is_encrypted(entry) != 0;
  const mode_t mode = bare ? (AE_IFREG | 0644) : archive_entry_mode(entry);
  if (attributes) *attributes = MemberAttributes(mode, out.fileName, encrypted);
  if (info) *info = std::move(out);
  return 0;
}

bool ArcReader::CurrentIsPlainFile() const {
  if (m_emptyMember == EmptyMember::kCurrent) return true;
  if (!m_entry) return false;
  if (archive_format(m_archive) == ARCHIVE_FORMAT_RAW) return true;
  return archive_entry_filetype(m_entry) == AE_IFREG && !archive_entry_hardlink(m_entry) &&
         !archive_entry_symlink(m_entry);
}

bool ArcReader::CurrentIsEncrypted() const {
  return m_entry && archive_entry_is_data_encrypted(m_entry) != 0;
}

int64_t ArcReader::ReadData(void* buffer, size_t size) {
  if (m_emptyMember == EmptyMember::kCurrent) return 0;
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
