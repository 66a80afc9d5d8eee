// Which mounted drive is a catalog's volume. Drives are matched by the
// catalog's volume label and serial number, and several may match: copies
// of one disk, FUSE volumes that tell an ordinary user no label and serial
// 0, network shares (serial 0 always). Of those the one holding the
// catalog's root folder is the volume; the re-scan and the file list's path
// lookup both choose by this rule. A label and serial the user cannot
// learn (an unknown identity) may be any volume's: such a drive is the
// catalog's only on the user's word (MakeCatalogWizard::SetUpdateMode).
//
// Any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hdx {

// Whether the folder `rootPath` below the drive mounted at `mountPoint`
// exists and lies on that drive (not on another mount below it).
bool DriveHoldsFolder(const std::wstring& mountPoint, const std::wstring& rootPath);

using HoldsFolder = std::function<bool(const std::wstring& mountPoint, const std::wstring& rootPath)>;

struct CatalogVolumeChoice {
  int chosen = -1;  // the index of the drive; -1 when none is chosen
  // chosen -1: the mount points of the drives that all hold the root
  // folder, when there are several; empty when none holds it.
  std::vector<std::wstring> lookAlikes;
};

// `drives`: the mount points of the drives with the catalog's label and
// serial, in the order they are tried. `given`: the drive of a folder the
// user named, which then decides alone (empty: none named). Otherwise the
// only drive, whether or not it holds the folder; else the only one that
// `holds` the catalog's root folder.
CatalogVolumeChoice ChooseCatalogVolume(const std::vector<std::wstring>& drives, const std::wstring& rootPath,
                                        const std::wstring& given = std::wstring(),
                                        const HoldsFolder& holds = DriveHoldsFolder);

// The refusal when several drives could be the catalog's volume, naming
// them one a line.
std::wstring LookAlikeDrivesMessage(const std::vector<std::wstring>& lookAlikes);

}  // namespace hdx
