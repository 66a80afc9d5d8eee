/*
 * Serves the archiver library interface through ArcReader. LibarchiveLibrary fills the interface's
 * entry table with calls into itself. It keeps one listing per handle, each with its own reader
 * already holding the first member read at open time. For extraction it keeps a single reader
 * between requests, so members asked for in archive order are reached without reopening. Device,
 * inode, size and modification time decide whether that kept reader still matches the file on
 * disk. LoadArchiverLibrary maps the known library file names to reader ids, ListArchiveInMemory
 * lists an archive held in memory, and LibarchiveVersion reports the linked libarchive version.
 */
#include "libfqx/arc/fqx_arc_libarchive.h"

#include <archive.h>
#include <sys/stat.h>

#include <map>

#include "libfqx/arc/fqx_arc_extract.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/arc/fqx_arc_reader.h"
#include "platform/codepage.h"

namespace fqx {
namespace {

using arc_detail::ArcReader;

// Tells a reopened or rewritten archive from the one a reader was kept for.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime = {};

  bool operator==(const FileIdentity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// False for anything but a regular file, links included: the reader would
// refuse to open it.
bool Identify(const std::wstring& path, FileIdentity* out) {
  struct stat st;
  if (lstat(platform::EncodeOsName(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out->dev = st.st_dev;
  out->ino = st.st_ino;
  out->size = st.st_size;
  out->mtime = st.st_mtim;
  return true;
}

class LibarchiveLibrary final : public FqxArcLibrary {
 public:
  LibarchiveLibrary(int32_t id, std::function<void(const std::wstring&)> onOpen)
      : m_id(id), m_onOpen(std::move(onOpen)) {
    entries.getVersion = [] { return LibarchiveVersion(); };
    // Each entry calls back into this object, so the table is usable only while the library object
    // lives.
    entries.command = [this](const FqxArcExtractRequest& request) { return Extract(request); };
    entries.checkArchive = [this](const std::wstring& path, int) { return CheckArchive(path); };
    entries.openArchive = [this](const std::wstring& path, int) { return OpenArchive(path); };
    entries.closeArchive = [this](FqxArcHandle handle) { return CloseArchive(handle); };
    entries.findFirst = [this](FqxArcHandle handle, const std::wstring&, INDIVIDUALINFO* info) {
      return FindFirst(handle, info);
    };
    entries.findNext = [this](FqxArcHandle handle, INDIVIDUALINFO* info) { return FindNext(handle, info); };
    entries.getAttribute = [this](FqxArcHandle handle) { return GetAttribute(handle); };
    entries.releaseReader = [this] { ReleaseReader(); };
  }

 private:
  struct Listing {
    std::wstring path;
    std::unique_ptr<ArcReader> reader;
    // OpenArchive reads the first member to know the file is an archive;
    // FindFirst hands it out.
    int firstResult = -1;
    INDIVIDUALINFO first;
    uint32_t firstAttributes = 0;
    bool firstTaken = false;
    int attributes = -1;  // of the member the last find returned
  };

  // The open callback runs only after a successful open; on failure the reader's error code is
  // stored and null is returned.
  std::unique_ptr<ArcReader> Open(const std::wstring& path, int* error) {
    auto reader = std::make_unique<ArcReader>(m_id);
    *error = reader->OpenFile(path);
    if (*error) return nullptr;
    if (m_onOpen) m_onOpen(path);
    return reader;
  }

  // Opens `listing.path` and reads its first member into the listing.
  bool Start(Listing& listing) {
    int error = 0;
    listing.reader = Open(listing.path, &error);
    if (!listing.reader) return false;
    listing.firstResult = listing.reader->Next(&listing.first, &listing.firstAttributes, UINT64_MAX);
    listing.firstTaken = false;
    listing.attributes = -1;
    // Other failures of the first read keep the listing; FindFirst reports them from firstResult.
    return listing.firstResult != ERROR_NOT_ARC_FILE;
  }

  int CheckArchive(const std::wstring& path) {
    int error = 0;
    auto reader = Open(path, &error);
    if (!reader) return 0;
    const int r = reader->Next(nullptr, nullptr, 0);
    // A first read that gives a member (0) or no members (-1) counts as an archive; a limit of 0
    // is passed here, where listings pass UINT64_MAX.
    return r == 0 || r == -1;
  }

  FqxArcHandle OpenArchive(const std::wstring& path) {
    Listing listing;
    listing.path = path;
    if (!Start(listing)) return 0;
    FqxArcHandle handle;
    // The counter skips 0, which callers take as failure, and any handle still open, so even a
    // wrapped counter never hands out a duplicate.
    do {
      handle = m_nextHandle++;
    } while (handle == 0 || m_listings.count(handle));
    m_listings.emplace(handle, std::move(listing));
    return handle;
  }

  int CloseArchive(FqxArcHandle handle) { return m_listings.erase(handle) ? 0 : ERROR_HARC_ISNOT_OPENED; }

  int FindFirst(FqxArcHandle handle, INDIVIDUALINFO* info) {
    auto it = m_listings.find(handle);
    if (it == m_listings.end()) return ERROR_HARC_ISNOT_OPENED;
    Listing& listing = it->second;
    // A reader only reads forward, so a repeated FindFirst reopens the archive; if that fails, the
    // listing is left without a reader and FindNext answers ERROR_NOT_ARC_FILE.
    if (listing.firstTaken && !Start(listing)) return ERROR_NOT_ARC_FILE;
    listing.firstTaken = true;
    // For an empty archive this returns -1, and the attributes stay -1.
    if (listing.firstResult != 0) return listing.firstResult;
    if (info) *info = listing.first;
    listing.attributes = static_cast<int>(listing.firstAttributes);
    return 0;
  }

  int FindNext(FqxArcHandle handle, INDIVIDUALINFO* info) {
    auto it = m_listings.find(handle);
    if (it == m_listings.end()) return ERROR_HARC_ISNOT_OPENED;
    Listing& listing = it->second;
    // A FindNext before any FindFirst behaves as FindFirst.
    if (!listing.firstTaken) return FindFirst(handle, info);
    if (!listing.reader) return ERROR_NOT_ARC_FILE;
    uint32_t attributes = 0;
    const int r = listing.reader->Next(info, &attributes, UINT64_MAX);
    listing.attributes = r == 0 ? static_cast<int>(attributes) : -1;
    return r;
  }

  int GetAttribute(FqxArcHandle handle) {
    auto it = m_listings.find(handle);
    return it == m_listings.end() ? -1 : it->second.attributes;
  }

  // Reads on until the member named `name`: 0 when the reader stands on it,
  // -1 when the members ran out, else an error code.
  static int Seek(ArcReader& reader, const std::wstring& name) {
    INDIVIDUALINFO info;
    for (;;) {
      // Only forward: a member before the reader's position is not found and gives -1, as when "a"
      // is asked for after "b" in an archive ordered a, b.
      const int r = reader.Next(&info, nullptr, 0);
      if (r != 0) return r;
      if (info.fileName == name) return 0;
    }
  }

  int Extract(const FqxArcExtractRequest& request) {
    const std::string folder = arc_detail::ExtractFolderInsideTemp(request.outputFolder);
    if (folder.empty()) return ERROR_INVALID_PATH;
    std::wstring baseName;
    if (!arc_detail::CleanMemberBaseName(request.memberName, &baseName)) return ERROR_INVALID_PATH;
    FileIdentity identity;
    if (!Identify(request.archivePath, &identity)) {
      ReleaseReader();
      return ERROR_NOT_FIND_ARC_FILE;
    }

    int r = -1;
    // The kept reader is reused only for the same path and an unchanged file identity, so a
    // rewritten archive is read from its start.
    if (m_extractReader && m_extractPath == request.archivePath && m_extractIdentity == identity)
      r = Seek(*m_extractReader, request.memberName);
    if (r != 0) {
      // Not ahead of the kept reader: from the start.
      ReleaseReader();
      int error = 0;
      m_extractReader = Open(request.archivePath, &error);
      if (!m_extractReader) return error;
      m_extractPath = request.archivePath;
      m_extractIdentity = identity;
      r = Seek(*m_extractReader, request.memberName);
    }
    // The reader now stands at the end and is kept; the next request's Seek finds nothing on it
    // and reopens.
    if (r == -1) return ERROR_NOT_EXIST;
    if (r != 0) {
      ReleaseReader();
      return r;
    }
    // These refusals keep the reader, which stands on this member until a later Seek moves on.
    if (!m_extractReader->CurrentIsPlainFile()) return ERROR_NOT_SUPPORT;
    if (m_extractReader->CurrentIsEncrypted()) return ERROR_PASSWORD_FILE;
    // The member is looked up by its full name but written under its base name.
    r = arc_detail::WriteCurrentMember(*m_extractReader, folder, baseName);
    // A reader that failed inside a member's data cannot be trusted to go on.
    if (r) ReleaseReader();
    return r;
  }

  void ReleaseReader() {
    m_extractReader.reset();
    // The identity is left as it is; reuse also needs a reader, so a stale identity is never
    // matched.
    m_extractPath.clear();
  }

  int32_t m_id;
  std::function<void(const std::wstring&)> m_onOpen;
  std::map<FqxArcHandle, Listing> m_listings;
  FqxArcHandle m_nextHandle = 1;
  std::unique_ptr<ArcReader> m_extractReader;
  std::wstring m_extractPath;
  FileIdentity m_extractIdentity;
};

struct LibraryName {
  const wchar_t* fileName;
  int32_t id;
};

constexpr LibraryName kLibraries[] = {
    {L"UNLHA32.dll", ARCHIVER_UNLHA}, {L"UNZIP32.dll", ARCHIVER_UNZIP},     {L"CAB32.dll", ARCHIVER_CAB},
    {L"TAR32.dll", ARCHIVER_TAR},     {L"UNRAR32.dll", ARCHIVER_UNRAR},     {L"7-zip32.dll", ARCHIVER_SEVENZIP},
    {L"ZIP32J.dll", ARCHIVER_ZIP},
};

}  // namespace

std::unique_ptr<FqxArcLibrary> LoadArchiverLibrary(const std::wstring& fileName, const std::string&) {
  // Names are matched exactly, case included; the second argument is not used.
  for (const LibraryName& library : kLibraries)
    if (fileName == library.fileName) return CreateLibarchiveLibrary(library.id);
  return nullptr;
}

std::unique_ptr<FqxArcLibrary> CreateLibarchiveLibrary(int32_t id, std::function<void(const std::wstring&)> onOpen) {
  if (!arc_detail::HasReader(id)) return nullptr;
  return std::make_unique<LibarchiveLibrary>(id, std::move(onOpen));
}

int ListArchiveInMemory(int32_t id, const std::wstring& name, const void* data, size_t size,
                        const std::function<bool(const INDIVIDUALINFO&, uint32_t attributes)>& visit,
                        uint64_t measureLimit) {
  // A visitor that returns false ends the listing with -1, the same code as running out of
  // members.
  if (!arc_detail::HasReader(id)) return ERROR_NOT_SUPPORT;
  ArcReader reader(id);
  if (const int error = reader.OpenMemory(data, size, name)) return error;
  INDIVIDUALINFO info;
  uint32_t attributes = 0;
  for (;;) {
    const int r = reader.Next(&info, &attributes, measureLimit);
    if (r != 0) return r;
    if (!visit(info, attributes)) return -1;
  }
}

int LibarchiveVersion() {
  const int number = archive_version_number();  // 3006002 for 3.6.2
  // For 3006002 this gives 3 * 100 + 3006 % 1000 = 306.
  return number / 1000000 * 100 + number / 1000 % 1000;
}

}  // namespace fqx
