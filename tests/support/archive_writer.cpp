/*
 * Builds archives in memory with libarchive for tests. WriteArchive sets the format, an optional
 * filter, options and passphrase, then opens the writer onto a std::string through the Append
 * callback. It then writes a header, and data where there is any, for each ArchiveMember before
 * closing. Check turns libarchive failures into exceptions that name the step that failed.
 * MemberFile and MemberFolder fill in the common member shapes.
 */
#include "support/archive_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace hdxtest {
namespace {

// Write callback: out is the std::string given to archive_write_open, and returning the full
// length tells libarchive every byte was taken.
la_ssize_t Append(struct archive*, void* out, const void* buffer, size_t length) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), length);
  return static_cast<la_ssize_t>(length);
}

// Results at ARCHIVE_WARN or above pass, so warnings do not abort; anything lower throws
// libarchive's message, or "?" when it has none.
void Check(struct archive* a, int result, const char* what) {
  if (result < ARCHIVE_WARN)
    throw std::runtime_error(std::string(what) + ": " + (archive_error_string(a) ? archive_error_string(a) : "?"));
}

}  // namespace

std::string WriteArchive(const char* format, const char* filter, const std::vector<ArchiveMember>& members,
                         const char* options, const char* passphrase) {
  std::string out;
  struct archive* a = archive_write_new();
  Check(a, archive_write_set_format_by_name(a, format), "format");
  if (filter) Check(a, archive_write_add_filter_by_name(a, filter), "filter");
  if (options) Check(a, archive_write_set_options(a, options), "options");
  if (passphrase) Check(a, archive_write_set_passphrase(a, passphrase), "passphrase");
  // A value of 1 keeps the final block unpadded, so the output ends right after the last written
  // byte.
  archive_write_set_bytes_in_last_block(a, 1);
  Check(a, archive_write_open(a, &out, nullptr, Append, nullptr), "open");
  for (const ArchiveMember& m : members) {
    struct archive_entry* e = archive_entry_new();
    // A wide name takes priority over name when both are set.
    if (!m.wideName.empty())
      archive_entry_copy_pathname_w(e, m.wideName.c_str());
    else
      archive_entry_copy_pathname(e, m.name.c_str());
    archive_entry_set_mtime(e, m.mtime, 0);
    // Hardlinks are written as regular entries of size 0 with a link target, so no data follows
    // their header.
    if (m.hardlink) {
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_copy_hardlink(e, m.link.c_str());
      archive_entry_set_size(e, 0);
    } else {
      archive_entry_set_filetype(e, m.type);
      if (m.type == AE_IFLNK) archive_entry_copy_symlink(e, m.link.c_str());
      // For a sparse member of size 100 with 10 data bytes, the entry size is 100 and a single
      // data region is placed at offset 90 with length 10.
      const int64_t size = m.sparseSize >= 0 ? m.sparseSize : static_cast<int64_t>(m.data.size());
      archive_entry_set_size(e, m.type == AE_IFREG ? size : 0);
      if (m.sparseSize >= 0)
        archive_entry_sparse_add_entry(e, m.sparseSize - static_cast<int64_t>(m.data.size()),
                                       static_cast<int64_t>(m.data.size()));
    }
    archive_entry_set_perm(e, m.perm);
    Check(a, archive_write_header(a, e), "header");
    if (m.type == AE_IFREG && !m.hardlink && !m.data.empty()) archive_write_data(a, m.data.data(), m.data.size());
    archive_entry_free(e);
  }
  // Closing flushes the filter and the final block into out before it is returned.
  Check(a, archive_write_close(a), "close");
  archive_write_free(a);
  return out;
}

ArchiveMember MemberFile(const std::string& name, const std::string& data) {
  ArchiveMember m;
  m.name = name;
  m.data = data;
  return m;
}

ArchiveMember MemberFolder(const std::string& name) {
  ArchiveMember m;
  m.name = name;
  m.type = AE_IFDIR;
  m.perm = 0755;
  return m;
}

}  // namespace hdxtest
