#include "Catalog/Task/DriveOfFolder.h"

#include <algorithm>
#include <vector>

#include "platform/codepage.h"

namespace hdx {

bool DriveOfFolder(const std::string& path, fqx::FqxDriveInfo* drive, std::wstring* below) {
  std::vector<fqx::FqxDriveInfo> drives;
  fqx::GetDriveList(drives);
  const fqx::FqxDriveInfo* best = nullptr;
  size_t bestLength = 0;
  for (const fqx::FqxDriveInfo& d : drives) {
    std::string root = platform::EncodeOsName(d.m_root);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const bool holds = root == "/" || path == root || path.rfind(root + "/", 0) == 0;
    if (holds && root.size() >= bestLength) {
      best = &d;
      bestLength = root.size();
    }
  }
  if (!best) return false;
  *drive = *best;
  if (!drive->UpdateVolumeInformation() || !drive->UpdateFreeSpace()) return false;
  std::string rest = bestLength <= 1 ? path.substr(1) : path.substr(std::min(path.size(), bestLength + 1));
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  *below = platform::DecodeOsName(rest);
  return true;
}

}  // namespace hdx
