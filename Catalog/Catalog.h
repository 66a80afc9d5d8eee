// One scanned volume: its values, the root of its item tree and its
// extension records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/CatalogItem.h"

namespace hdx {

enum DiskType : int {
  DISK_TYPE_HDD = 0,
  DISK_TYPE_DISC = 1,
  DISK_TYPE_NETWORK = 2,
  DISK_TYPE_REMOVABLE = 3,
};
// "HDD", "DISC", "NETWORK", "REMOVABLE"; empty outside 0..3.
std::wstring DiskTypeText(int type);

enum CatalogProperty : uint32_t {
  CATALOG_PROP_NAME = 0x1,
  CATALOG_PROP_TIME = 0x2,
  CATALOG_PROP_CAPACITY = 0x4,
  CATALOG_PROP_FREE_SPACE = 0x8,
  CATALOG_PROP_CATEGORY = 0x10,
  CATALOG_PROP_ROOT = 0x20,
  CATALOG_PROP_VOLUME_NAME = 0x40,
  CATALOG_PROP_VOLUME_SN = 0x80,
  CATALOG_PROP_COMMENT = 0x100,
  CATALOG_PROP_TAG = 0x200,
};
constexpr uint32_t kDefaultCatalogProperties = 1023;
// The values a re-scan needs to find the volume again.
constexpr uint32_t kRescanProperties = CATALOG_PROP_ROOT | CATALOG_PROP_VOLUME_NAME | CATALOG_PROP_VOLUME_SN;

struct DiskSpace {
  uint64_t avail = 0;
  uint64_t total = 0;
  uint64_t free = 0;
};

// Not thread-safe; see CatalogItem. The accessors do not test the property
// bits: lists, queries and the file writer do.
class Catalog {
 public:
  Catalog();
  ~Catalog();
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  CatalogFolderPtr GetRootFolder() const { return m_root; }
  // Replaces the tree; the caller sets the new root's catalog link.
  void SetRootFolder(CatalogFolderPtr root) { m_root = std::move(root); }
  // A new empty root, next item id 1, properties 1023.
  void ResetRootFolder();

  void SetRootPath(const wchar_t* text) { m_rootPath = text ? text : L""; }
  void SetTag(const wchar_t* text) { m_tag = text ? text : L""; }
  void SetVolumeName(const wchar_t* text) { m_volumeName = text ? text : L""; }
  DiskSpace GetDiskSpace() const { return {m_diskAvail, m_diskTotal, m_diskFree}; }

  std::shared_ptr<CatalogExtension> FindExtension(const std::wstring& name) const;
  void AddExtension(std::shared_ptr<CatalogExtension> extension) { m_extensions.push_back(std::move(extension)); }

  // "%04d/%02d/%02d %02d:%02d"
  std::wstring GetTimeText() const;
  // The shell's size text, then " ( ", the grouped byte count, " )".
  std::wstring GetCapacityText() const;
  std::wstring GetFreeSpaceText() const;
  // "%04X-%04X"
  std::wstring GetVolumeSerialText() const;

  // Takes the next item id.
  uint32_t NewItemId() { return m_nextItemId++; }

  std::wstring m_name;
  uint32_t m_id = 0;
  platform::SYSTEMTIME m_time{};
  uint32_t m_categoryId = 0;
  CatalogFolderPtr m_root;
  std::wstring m_rootPath;
  std::wstring m_comment;
  std::wstring m_tag;
  int m_diskType = DISK_TYPE_HDD;
  std::wstring m_volumeName;
  uint32_t m_volumeSerial = 0;
  uint64_t m_diskAvail = 0;
  uint64_t m_diskTotal = 0;
  uint64_t m_diskFree = 0;
  uint32_t m_properties = kDefaultCatalogProperties;
  uint32_t m_nextItemId = 1;
  std::vector<std::shared_ptr<CatalogExtension>> m_extensions;
};

using CatalogPtr = std::shared_ptr<Catalog>;

// Shared formats of catalog values.
std::wstring FormatSystemTimeMinutes(const platform::SYSTEMTIME& time);
std::wstring FormatSizeWithBytes(uint64_t bytes);
// Decimal digits grouped by "," from the right.
std::wstring FormatGroupedNumber(uint64_t value);

}  // namespace hdx
