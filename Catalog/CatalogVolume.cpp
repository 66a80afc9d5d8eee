/*
 * Decides which of the drives sharing a catalog's label and serial is the catalog's volume.
 * ChooseCatalogVolume tries the user's drive first, then a lone drive, then the one drive the
 * HoldsFolder test accepts. The default test is DriveHoldsFolder, which stats the folder and
 * checks which drive it lies on. LookAlikeDrivesMessage lists the undecidable drives, one a line.
 */
#include "Catalog/CatalogVolume.h"

#include <sys/stat.h>

#include <algorithm>

#include "libfqx/shell/fqx_drive_info.h"
#include "platform/codepage.h"

namespace hdx {

// Adds a '/' only when needed: "/mnt/a" with "x/y" gives "/mnt/a/x/y". An empty root path tests
// the mount point itself.
bool DriveHoldsFolder(const std::wstring& mountPoint, const std::wstring& rootPath) {
  std::wstring folder = mountPoint;
  if (!rootPath.empty()) {
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    folder += rootPath;
  }
  const std::string native = platform::EncodeOsName(folder);
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // The folder's own drive root must equal mountPoint exactly, so a folder on another mount nested
  // below it gives false.
  const fqx::FqxFolderDrive where = fqx::FindFolderDrive(native);
  return where.kind == fqx::FqxFolderDrive::kDrive && where.drive.m_root == mountPoint;
}

CatalogVolumeChoice ChooseCatalogVolume(const std::vector<std::wstring>& drives, const std::wstring& rootPath,
                                        const std::wstring& given, const HoldsFolder& holds) {
  CatalogVolumeChoice choice;
  // A given drive that is not in the list leaves chosen at -1 and lookAlikes empty; nothing else
  // is tried.
  if (!given.empty()) {
    const auto it = std::find(drives.begin(), drives.end(), given);
    if (it != drives.end()) choice.chosen = static_cast<int>(it - drives.begin());
    return choice;
  }
  if (drives.size() == 1) {
    choice.chosen = 0;
    return choice;
  }
  std::vector<int> holding;
  for (size_t i = 0; i < drives.size(); ++i)
    if (holds(drives[i], rootPath)) holding.push_back(static_cast<int>(i));
  // With no holder, lookAlikes stays empty; with two or more, all of them are listed.
  if (holding.size() == 1) {
    choice.chosen = holding[0];
  } else {
    for (int i : holding) choice.lookAlikes.push_back(drives[static_cast<size_t>(i)]);
  }
  return choice;
}

std::wstring LookAlikeDrivesMessage(const std::vector<std::wstring>& lookAlikes) {
  std::wstring text = L"カタログと同じボリュームラベルとシリアル番号のドライブが複数あり、どれがカタログの元になったディスクか決められません。";
  for (const std::wstring& root : lookAlikes) text += L"\n" + root;
  return text;
}

}  // namespace hdx
