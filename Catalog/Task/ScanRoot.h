// The folder a run scans: whether it can be listed, why not in the words
// the user sees, whether it is still on the volume chosen for the run, and
// whether it is still the folder the run started in. A root renamed or
// removed while a run goes leaves every path below it out of reach; the
// tasks then fail the run rather than record nothing.
#pragma once

#include <string>

struct MakeCatalogContext;

namespace fqx {
struct FqxDriveInfo;
}  // namespace fqx

namespace hdx::MakeCatalog {

// Why a scan does not go on: its root folder at `path` cannot be listed,
// for the system's reason `error` (an errno).
std::wstring RootNotListedText(const std::wstring& path, int error);

// 0 when the folder at `path` can be listed as the walk lists it (opened,
// read, searched), else the errno that stops it.
int FolderListingError(const std::wstring& path);

// Whether the folder at `path` lies on the volume `chosen` (filled by
// UpdateVolumeInformation when it was chosen): on the drive mounted at its
// m_root, with its label and serial, and with its device where one was
// read. A medium unmounted while a dialog was open leaves its mount point
// an empty folder of the volume above it, which would give an empty
// catalog; another medium mounted there reads another identity or device.
bool RootOnVolume(const std::wstring& path, const fqx::FqxDriveInfo& chosen);

// Takes the identity of the context's root folder into the context; false
// with errno set when the root cannot be opened.
bool NoteRootIdentity(MakeCatalogContext* context);

// 0 while the context's root path names the folder noted (or none was
// noted); else why not, an errno: ENOENT for a root renamed or removed, or
// another folder made in its place.
int RootError(const MakeCatalogContext& context);

}  // namespace hdx::MakeCatalog
