/*
 * Answers questions about the scan root through the POSIX file system: whether listing its folder
 * gets through, whether it still sits on the chosen volume, and whether it is still the folder
 * noted at the start. NoteRootIdentity has to run first. Until it does, RootError treats the root
 * as unnoted (inode 0) and reports 0.
 */
#include "Catalog/Task/ScanRoot.h"

#include <sys/stat.h>

#include <cerrno>

#include "Catalog/Task/FolderLister.h"
#include "Catalog/Task/LongPath.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

namespace hdx::MakeCatalog {
namespace {

std::string NativeFolder(const std::wstring& path) {
  std::string native = platform::EncodeOsName(path);
  if (native.empty() || native.back() != '/') native += '/';
  return native;
}

}  // namespace

std::wstring RootNotListedText(const std::wstring& path, int error) {
  return fqx::FormatString(L"フォルダを読み取れませんでした (%s): %s", path.c_str(),
                           fqx::FormatSystemMessage(static_cast<unsigned>(error)).c_str());
}

int FolderListingError(const std::wstring& path) {
  FolderLister lister;
  if (!lister.Open(NativeFolder(path))) return lister.Error();
  // An entry refused alone leaves the folder listable; one refused because
  // the folder may not be searched does not.
  while (const char* name = lister.Next()) {
    struct statx st;
    if (lister.Stat(name, &st)) return 0;
    const int error = errno;
    // An entry that vanished since the listing (ENOENT) is ignored, and so is any other error
    // while the folder stays searchable. In both cases the loop moves on to the next entry.
    if (error != ENOENT && !lister.Searchable()) return error;
  }
  // An empty folder, or one whose every entry failed harmlessly, gives 0 unless the listing itself
  // failed.
  return lister.Failed() ? lister.Error() : 0;
}

bool RootOnVolume(const std::wstring& path, const fqx::FqxDriveInfo& chosen) {
  const fqx::FqxFolderDrive where = fqx::FindFolderDrive(NativeFolder(path));
  if (where.kind != fqx::FqxFolderDrive::kDrive || where.drive.m_root != chosen.m_root) return false;
  fqx::FqxDriveInfo now = where.drive;
  if (!now.UpdateVolumeInformation()) return false;
  // A chosen device of 0 means none was read, so only the label and serial are compared.
  return now.m_volumeLabel == chosen.m_volumeLabel && now.m_volumeSerialNumber == chosen.m_volumeSerialNumber &&
         (chosen.m_device == 0 || now.m_device == chosen.m_device);
}

bool NoteRootIdentity(MakeCatalogContext* context) {
  const platform::PosixFile root(OpenDirectory(NativeFolder(context->rootPath)));
  struct stat st;
  if (!root.IsOpen() || fstat(root.fd(), &st) != 0) return false;
  context->rootDevice = st.st_dev;
  context->rootInode = st.st_ino;
  return true;
}

int RootError(const MakeCatalogContext& context) {
  if (!context.rootInode) return 0;
  const platform::PosixFile root(OpenDirectory(NativeFolder(context.rootPath)));
  // A root that can no longer be opened returns the errno left by the open.
  if (!root.IsOpen()) return errno;
  struct stat st;
  if (fstat(root.fd(), &st) != 0) return errno;
  // Renamed, or another folder made in its place.
  return st.st_dev == context.rootDevice && st.st_ino == context.rootInode ? 0 : ENOENT;
}

}  // namespace hdx::MakeCatalog
