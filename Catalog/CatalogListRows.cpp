/*
 * Turns a catalog into the eight texts of its list row, and compares two catalogs by one of those
 * columns for sorting. Both use the same column order, from name to comment, so column 3 means the
 * category in each. The comparison finds both catalogs through the CatalogLookup in the sort
 * record. It then compares text columns case-insensitively and number or time columns numerically.
 */
#include "Catalog/CatalogListRows.h"

#include "Catalog/Catalog.h"
#include "Catalog/CatalogCategory.h"
#include "util/TextCompare.h"

namespace hdx {

std::array<std::wstring, kCatalogListColumns> CatalogListRowTexts(const Catalog& c, const CatalogCategory* category) {
  return {c.m_name,
          c.GetTimeText(),
          FormatGroupedNumber(c.m_diskTotal),
          category ? category->m_name : std::wstring(),
          c.m_rootPath,
          c.m_volumeName,
          c.GetVolumeSerialText(),
          c.m_comment};
}

namespace {

template <class T>
int Order(T a, T b) {
  // Builds a three-way result from operator< alone: Order(2, 5) is -1, Order(5, 2) is 1, and equal
  // values give 0.
  return a < b ? -1 : (b < a ? 1 : 0);
}

uint64_t TimeValue(const Catalog& c) {
  platform::FILETIME ft = 0;
  // Turns the local time into one 64-bit count, so times compare chronologically rather than field
  // by field.
  platform::SystemTimeToFileTime(c.m_time, &ft);
  return ft;
}

}  // namespace

int CompareCatalogListRows(int column, uint32_t idA, uint32_t idB, const CatalogListSortRecord& record) {
  Catalog* a = (idA && record.doc) ? record.doc->FindCatalogById(idA) : nullptr;
  Catalog* b = (idB && record.doc) ? record.doc->FindCatalogById(idB) : nullptr;
  // Returns before the ascending flip, so a missing catalog stays after the others in both
  // directions: present against missing gives -1, missing against present 1, and both missing 0.
  if (!a || !b) return (a ? -1 : 0) + (b ? 1 : 0);
  int r = 0;
  switch (column) {
    case 0: r = CompareAsciiNoCase(a->m_name, b->m_name); break;
    case 1: r = Order(TimeValue(*a), TimeValue(*b)); break;
    case 2: r = Order(a->m_diskTotal, b->m_diskTotal); break;
    case 3:
      // Categories sort by the name the document reports, not by id.
      r = CompareAsciiNoCase(record.doc->CategoryName(a->m_categoryId), record.doc->CategoryName(b->m_categoryId));
      break;
    case 4: r = CompareAsciiNoCase(a->m_rootPath, b->m_rootPath); break;
    case 5: r = CompareAsciiNoCase(a->m_volumeName, b->m_volumeName); break;
    case 6: r = Order(a->m_volumeSerial, b->m_volumeSerial); break;
    case 7: r = CompareAsciiNoCase(a->m_comment, b->m_comment); break;
    // An unknown column leaves every pair equal.
    default: break;
  }
  return record.ascending ? r : -r;
}

}  // namespace hdx
