// The file list's item commands without the window: the texts the copy
// commands put on the clipboard, the real path of an item on a mounted
// volume, the total size of a selection with everything below its folders,
// and the walk that removes thumbnail records. UI thread (they read the
// model); the mount table, and what tells whether a volume holds a folder,
// are passed in so tests give their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Catalog/CatalogItem.h"
#include "Catalog/CatalogVolume.h"

namespace hdx {

// The item menu's command numbers.
enum FileListCommand : int {
  kCopyName = 1,
  kCopyNameNoExtension = 2,
  kCopyPath = 3,
  kCopyMd5 = 4,
  kCopyCrc32 = 5,
  kCopySha1 = 6,
  kCopySha256 = 7,
  kCopySha512 = 8,
  kShowTotalSize = 9,
  kRemoveThumbnails = 10,
  kEditItem = 11,
};

// A mounted volume as the path commands see it.
struct MountedVolume {
  std::wstring mountPoint;  // "/media/user/DISC"
  std::wstring label;
  uint32_t serial = 0;
};

// The mounted drives in mount-point order, RAM disks included, with their
// labels and serial numbers as the make-catalog dialogs read them; drives
// whose volume cannot be read are left out.
std::vector<MountedVolume> ReadMountedVolumes();

// The name without its last extension: from the last "." of the last path
// component ("archive.tar.gz" gives "archive.tar"; a name without a dot
// stays whole; ".bashrc" gives "").
std::wstring RemoveExtension(const std::wstring& name);

// The item's path on the volume its catalog was made from: the mount point
// of the volume with the catalog's label and serial (of several, the one
// that `holds` the catalog's root folder: ChooseCatalogVolume), the
// catalog's root path and the item's path below the root, joined by "/".
// Without such a volume, or where several might be it, the root path and
// the item path alone.
std::wstring ResolveItemPath(const CatalogItem* item, const std::vector<MountedVolume>& volumes,
                             const HoldsFolder& holds = DriveHoldsFolder);

// The text one copy command (1 to 8) gives for one item; empty for other
// numbers. The volumes are read only by the path command.
std::wstring GetCopyText(const CatalogItem* item, int command, const std::vector<MountedVolume>& volumes,
                         const HoldsFolder& holds = DriveHoldsFolder);

// The clipboard text of the lines of the selected rows: each ends with
// CR LF, but a single line goes without it.
std::wstring AssembleCopyText(const std::vector<std::wstring>& lines);

// Sums below the selected rows. A file or archive adds its size and counts
// as a file; a folder adds everything below it (archives below count as
// folders and add no size), not counting itself.
struct TotalFileSize {
  uint64_t total = 0;
  uint32_t files = 0;
  uint32_t folders = 0;
};
TotalFileSize SumSelection(const std::vector<CatalogItem*>& items);
// "%s (%s)", with the counts on a line of their own when more than one file
// or any folder was counted.
std::wstring TotalFileSizeText(const TotalFileSize& size);

// Walks a tree removing every "Thumbnail" record, folders included.
class CatalogTrvItemRemoveThumb : public CatalogItemTraverser {
 public:
  CatalogTrvItemRemoveThumb() { m_recursive = 1; }
  void Visit(CatalogItem* item) override;
};

// Sums a tree: files add their size and count; folders and archives count
// as folders, and only folders are entered.
class CatalogTrvCalcTotalFileSize : public CatalogItemTraverser {
 public:
  CatalogTrvCalcTotalFileSize() { m_recursive = 1; }
  void Visit(CatalogItem* item) override;
  uint64_t m_totalSize = 0;
  uint32_t m_folderCount = 0;
  uint32_t m_fileCount = 0;

 protected:
  bool Descends(CatalogFolder* folder) override;
};

}  // namespace hdx
