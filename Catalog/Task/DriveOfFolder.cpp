/*
 * Resolves the folder's mount with FindFolderDrive and succeeds only when that mount is a drive
 * whose volume information and free space both refresh.
 */
#include "Catalog/Task/DriveOfFolder.h"

namespace hdx {

bool DriveOfFolder(const std::string& path, fqx::FqxDriveInfo* drive, std::wstring* below, std::wstring* notADrive,
                   std::wstring* mountsUnread) {
  if (notADrive) notADrive->clear();
  const fqx::FqxFolderDrive where = fqx::FindFolderDrive(path);
  if (mountsUnread) *mountsUnread = where.mountsUnread;
  if (where.kind == fqx::FqxFolderDrive::kNotADrive && notADrive)
    *notADrive = where.mountPoint + L" (" + where.fileSystem + L")";
  if (where.kind != fqx::FqxFolderDrive::kDrive) return false;
  *drive = where.drive;
  // `below` is written only on success; `drive` may already be overwritten on failure.
  if (!drive->UpdateVolumeInformation() || !drive->UpdateFreeSpace()) return false;
  *below = where.below;
  return true;
}

}  // namespace hdx
