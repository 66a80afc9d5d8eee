// Our archiver libraries, all over libarchive, each reading the formats of
// one archiver of the table: UNLHA32 lha; UNZIP32 and ZIP32J zip (also
// behind a self-extractor's program); CAB32 cab; TAR32 tar in any
// compression where the file's name says tar (".tar", ".tar.gz", ".tgz",
// ...), and any other gzip or bzip2 file, empty or not, as one member named
// after the file; UNRAR32 RAR 4 and 5; 7-zip32 7z. UnGCA32 and Yz1 have no
// library.
//
// Only a regular file is opened, for listing, the self-extractor test and
// extraction alike: a symbolic link is not followed, and a FIFO or device is
// never opened (ERROR_NOT_FIND_ARC_FILE).
//
// Listing: OpenArchive reads the first header, so a file no format of the
// archiver recognises does not open. The wildcard of FindFirst is not
// looked at: every member is listed.
//
// Extraction (the command entry) takes no command line. It finds the member
// whose listed name equals the one asked for and writes its data under the
// member's base name into the output folder, which must lie inside the
// process's private temporary folder. Refused, writing nothing: names that
// are empty, absolute or hold "..", links, folders and devices. The reader
// stays open after a member, so the next member of the same archive is
// read on from there instead of decompressing a solid archive again; it is
// let go when another archive is asked for, when the archive file changes,
// and through the releaseReader entry (FqxArcMgr::ReleaseExtractReaders).
//
// The quiet flag means nothing here: these libraries show no windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "libfqx/arc/fqx_arc_library.h"

namespace fqx {

// The default loader of the manager: our library for the table's file name
// ("UNZIP32.dll", ...), null for a name without one.
std::unique_ptr<FqxArcLibrary> LoadArchiverLibrary(const std::wstring& fileName, const std::string& prefix);

// Our library reading the formats of archiver `id`; null for an id without
// one. `onOpen`, when given, hears of every archive file opened (tests count
// them).
std::unique_ptr<FqxArcLibrary> CreateLibarchiveLibrary(int32_t id,
                                                       std::function<void(const std::wstring&)> onOpen = {});

// Lists an archive held in memory with the formats of archiver `id`, as
// the file `name` would be listed, calling `visit` for each member until it
// returns false. The result is the find result that ended the listing: -1
// when the members ran out (or `visit` stopped), else an error code. A bare
// compressed stream is counted for its size up to `measureLimit` bytes (0
// beyond).
int ListArchiveInMemory(int32_t id, const std::wstring& name, const void* data, size_t size,
                        const std::function<bool(const INDIVIDUALINFO&, uint32_t attributes)>& visit,
                        uint64_t measureLimit = UINT64_MAX);

// The libarchive version as major times 100 plus minor (3.6 gives 306).
int LibarchiveVersion();

}  // namespace fqx
