// Walks and helpers over item trees that several subsystems share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Catalog/CatalogItem.h"

namespace hdx {

// Counts the items walked, the start included.
class CatalogTrvItemCounter : public CatalogItemTraverser {
 public:
  CatalogTrvItemCounter() { m_descent = Descent::Counting; }
  void Visit(CatalogItem*) override { ++m_count; }
  int m_count = 0;
};

// Finds the first item of a name (exact comparison).
class CatalogTrvFindItemFromName : public CatalogItemTraverser {
 public:
  explicit CatalogTrvFindItemFromName(std::wstring name) : m_name(std::move(name)) {
    m_descent = Descent::RecursiveAware;
  }
  void Visit(CatalogItem* item) override;
  std::wstring m_name;
  CatalogItem* m_found = nullptr;
};

// Clears presence bits; the name and folder-size bits always stay.
class CatalogTrvEraseProperty : public CatalogItemTraverser {
 public:
  explicit CatalogTrvEraseProperty(uint32_t mask) : m_mask(mask) {}
  void Visit(CatalogItem* item) override;
  uint32_t m_mask;
};

// The bytes the property serialiser stores and loads, one u32 per item.
class PropertyArchive {
 public:
  void PutU32(uint32_t value);
  // False when the stored data is used up.
  bool GetU32(uint32_t* value);
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  void Rewind() { m_pos = 0; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_pos = 0;
};

// Stores or loads each walked item's presence bits, in walk order, so the
// catalog sheet can undo a bulk change on the same tree.
class CatalogTrvItemPropSerializer : public CatalogItemTraverser {
 public:
  CatalogTrvItemPropSerializer(PropertyArchive& archive, bool loading) : m_archive(archive), m_loading(loading) {
    m_descent = Descent::Counting;
    m_recursive = 1;
  }
  void Visit(CatalogItem* item) override;
  PropertyArchive& m_archive;
  int m_loading;
};

// The item of the other tree at the same path, or null.
CatalogItem* FindCorrespondingItem(CatalogFolder* otherRoot, const CatalogItem* item);
// The nearest archive above the item, or null.
CatalogFolder* GetArchiveFolder(const CatalogItem* item);
// Whether `item` has the very size and update time `old` records, to the
// tick the catalog stores: what a file that cannot be read must show to
// keep what was read of it before. A time to the minute is not enough, a
// file rewritten within it would keep the digests of its old content.
bool SameSizeAndTimeAsCatalogued(const CatalogItem& item, const CatalogItem& old);

}  // namespace hdx

// 1 when the two items are the same file for a re-scan (name, size, update
// time to the minute, the digests both have), else 0 with a trace line.
int CompareCatalogItemForUpdate(const hdx::CatalogItem* item, const hdx::CatalogItem* other);
