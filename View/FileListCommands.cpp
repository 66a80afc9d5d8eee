/*
 * Item commands of the file list, computed from catalog data. GetCopyText maps each copy command
 * to a text; the path command goes through ResolveItemPath, which matches the catalog's volume
 * label and serial against the volumes from ReadMountedVolumes. AssembleCopyText joins the per-row
 * texts for the clipboard. SumSelection sums the selected rows with one
 * CatalogTrvCalcTotalFileSize walk per folder, and TotalFileSizeText formats the result.
 */
#include "View/FileListCommands.h"

#include "Catalog/Catalog.h"
#include "Columns/ColumnText.h"
#include "View/FileListModel.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/text/fqx_format.h"

namespace hdx {

std::vector<MountedVolume> ReadMountedVolumes() {
  std::vector<MountedVolume> out;
  fqx::FqxLogicalDrives drives;
  if (!drives.Load()) return out;
  fqx::FqxDriveInfo drive;
  while (drives.Next(drive)) {
    if (!drive.UpdateVolumeInformation()) continue;
    out.push_back({drive.m_root, drive.m_volumeLabel, drive.m_volumeSerialNumber});
  }
  // The walk runs from the last drive to the first.
  return {out.rbegin(), out.rend()};
}

std::wstring RemoveExtension(const std::wstring& name) {
  const size_t slash = name.find_last_of(L"/\\");
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  const size_t dot = name.rfind(L'.');
  // A dot before the last separator belongs to a folder name, so "dir.d/file" stays whole.
  if (dot == std::wstring::npos || dot < start) return name;
  return name.substr(0, dot);
}

namespace {

void AppendPart(std::wstring* path, const std::wstring& part) {
  if (part.empty()) return;
  // A separator is added only between two parts, so an empty path takes the part as it is, and a
  // path already ending in "/" gets no second one.
  if (!path->empty() && path->back() != L'/') path->push_back(L'/');
  path->append(part);
}

}  // namespace

std::wstring ResolveItemPath(const CatalogItem* item, const std::vector<MountedVolume>& volumes,
                             const HoldsFolder& holds) {
  if (!item) return L"";
  std::wstring path;
  if (const Catalog* catalog = item->m_catalog) {
    std::wstring root = catalog->m_rootPath;
    for (wchar_t& c : root) {
      if (c == L'\\') c = L'/';
    }
    while (!root.empty() && root.back() == L'/') root.pop_back();
    // The volumes that may be the catalog's, the last listed first.
    std::vector<std::wstring> matching;
    for (auto it = volumes.rbegin(); it != volumes.rend(); ++it) {
      if (it->label == catalog->m_volumeName && it->serial == catalog->m_volumeSerial)
        matching.push_back(it->mountPoint);
    }
    const CatalogVolumeChoice choice = ChooseCatalogVolume(matching, root, std::wstring(), holds);
    if (choice.chosen >= 0) path = matching[static_cast<size_t>(choice.chosen)];
    // Example: mount point "/media/x", root "Photos\" and item path "a/b.jpg" give
    // "/media/x/Photos/a/b.jpg"; without a chosen volume the result is "Photos/a/b.jpg".
    AppendPart(&path, root);
  }
  AppendPart(&path, item->GetPath(L'/'));
  return path;
}

std::wstring GetCopyText(const CatalogItem* item, int command, const std::vector<MountedVolume>& volumes,
                         const HoldsFolder& holds) {
  if (!item) return L"";
  switch (command) {
    case kCopyName: return item->GetName();
    case kCopyNameNoExtension: return RemoveExtension(item->GetName());
    case kCopyPath: return ResolveItemPath(item, volumes, holds);
    case kCopyMd5: return ColumnText(item, COL_MD5);
    case kCopyCrc32: return ColumnText(item, COL_CRC32);
    case kCopySha1: return ColumnText(item, COL_SHA1);
    case kCopySha256: return ColumnText(item, COL_SHA2_256);
    case kCopySha512: return ColumnText(item, COL_SHA2_512);
    default: return L"";
  }
}

std::wstring AssembleCopyText(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\r\n";
  // Cutting the last two characters removes the single line's CR LF; no lines give an empty text.
  if (lines.size() == 1) text.resize(text.size() - 2);
  return text;
}

void CatalogTrvItemRemoveThumb::Visit(CatalogItem* item) { item->RemoveExtensions(L"Thumbnail"); }

void CatalogTrvCalcTotalFileSize::Visit(CatalogItem* item) {
  if (item->IsFolderKind()) {
    ++m_folderCount;
    return;
  }
  m_totalSize += item->GetSize();
  ++m_fileCount;
}

bool CatalogTrvCalcTotalFileSize::Descends(CatalogFolder* folder) {
  // Only plain folders are entered, and only while m_recursive is set; an archive is counted as a
  // folder, but its contents are not walked.
  return m_recursive && folder->m_kind == ITEM_KIND_FOLDER;
}

TotalFileSize SumSelection(const std::vector<CatalogItem*>& items) {
  TotalFileSize sum;
  for (CatalogItem* item : items) {
    if (!item) continue;
    if (item->m_kind == ITEM_KIND_FOLDER) {
      CatalogTrvCalcTotalFileSize walk;
      walk.Walk(item);
      sum.total += walk.m_totalSize;
      sum.files += walk.m_fileCount;
      // The walk also visits the selected folder itself, so one is taken off the folder count.
      sum.folders += walk.m_folderCount - 1;
    } else {
      sum.total += item->GetSize();
      ++sum.files;
    }
  }
  return sum;
}

std::wstring TotalFileSizeText(const TotalFileSize& size) {
  std::wstring text = SizeWithBytesText(size.total);
  // A single file shows its size alone; for example, 3 files and 0 folders add the counts line.
  if (size.files > 1 || size.folders > 0) {
    text += fqx::FormatString(L"\n\nﾌｧｲﾙ数:%u  ﾌｫﾙﾀﾞ数:%u", size.files, size.folders);
  }
  return text;
}

}  // namespace hdx
