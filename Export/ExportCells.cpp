/*
 * Decides which export columns are written and produces each cell's text for an item.
 * ExportColumns turns the settings into a list of column codes. ExportCellTexts::Cell answers item
 * columns from the item itself, and catalog columns from values cached by UseCatalog, which
 * recomputes them only when the item's catalog differs from the last one. Times go from file time
 * to calendar fields to the CSV time text.
 */
#include "Export/ExportCells.h"

#include <cstdio>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CsvFormat.h"

namespace hdx {

namespace {

// The export switch of each column code; -1 for Dir, which is always on.
constexpr int kColumnSwitch[kCsvColumnCount + 1] = {
    -1,                  // none
    -1,                  // Dir
    EXPORT_NAME,         EXPORT_SIZE,   EXPORT_ATTR,   EXPORT_CREATE_TIME, EXPORT_UPDATE_TIME, EXPORT_ACCESS_TIME,
    EXPORT_CRC32,        EXPORT_MD5,    EXPORT_SHA1,   EXPORT_SHA256,      EXPORT_SHA512,      EXPORT_COMMENT,
    EXPORT_CATALOG,      EXPORT_CATEGORY, EXPORT_CATALOG_ID, EXPORT_CATALOG_TIME,
};

std::wstring FormatFields(platform::FILETIME time, bool dateOnly) {
  platform::SYSTEMTIME t{};
  platform::FileTimeToSystemTime(time, &t);
  return FormatCsvTime(t, dateOnly);
}

std::wstring ItemTime(const CatalogItem& item, uint32_t bit, platform::FILETIME stored, bool dateOnly) {
  if (!(item.m_properties & bit)) return std::wstring();
  platform::FILETIME shown = stored;
  // Times of items with an archive ancestor are formatted as stored, without the shift to local
  // time.
  if (!item.HasArchiveAncestor()) platform::FileTimeToLocalFileTime(stored, &shown);
  return FormatFields(shown, dateOnly);
}

}  // namespace

std::vector<int> ExportColumns(const ExportSettings& settings, bool withCatalogId) {
  std::vector<int> columns{CSV_COL_DIR};
  for (int code = CSV_COL_NAME; code <= kCsvColumnCount; ++code) {
    if (code == CSV_COL_CATALOG_ID && !withCatalogId) continue;
    if (settings.On(static_cast<ExportField>(kColumnSwitch[code]))) columns.push_back(code);
  }
  return columns;
}

void ExportCellTexts::UseCatalog(const Catalog* catalog) {
  // m_catalogKnown makes the very first call run through even when its catalog is null.
  if (m_catalogKnown && catalog == m_catalog) return;
  m_catalog = catalog;
  m_catalogKnown = true;
  m_catalogName.clear();
  m_categoryPath.clear();
  m_hasCategory = false;
  m_catalogId.clear();
  m_catalogTime.clear();
  // A null catalog leaves every catalog text empty.
  if (!catalog) return;
  m_catalogName = catalog->m_name;
  if (const CatalogCategoryPtr category = m_doc.FindCategory(catalog->m_categoryId)) {
    m_categoryPath = category->GetPath();
    m_hasCategory = true;
  }
  m_catalogId = std::to_wstring(catalog->m_id);
  m_catalogTime = catalog->GetTimeText();
}

ExportCell ExportCellTexts::Cell(int column, const CatalogItem& item) {
  switch (column) {
    case CSV_COL_DIR:
      // An item without a parent gets an empty Dir.
      return {item.m_parent ? item.m_parent->GetPath(L'/') : std::wstring()};
    case CSV_COL_NAME:
      return {item.GetName()};
    case CSV_COL_SIZE:
      return {item.m_kind == ITEM_KIND_FOLDER ? std::wstring(kCsvFolderSize) : std::to_wstring(item.GetSize())};
    case CSV_COL_ATTR:
      return {(item.m_properties & ITEM_PROP_ATTRIBUTES) ? FormatCsvAttributes(item.m_attributes) : L"-"};
    case CSV_COL_CREATE_TIME:
      return {ItemTime(item, ITEM_PROP_CREATE_TIME, item.m_createTime, m_dateOnly)};
    case CSV_COL_UPDATE_TIME:
      return {ItemTime(item, ITEM_PROP_UPDATE_TIME, item.m_updateTime, m_dateOnly)};
    case CSV_COL_ACCESS_TIME:
      return {ItemTime(item, ITEM_PROP_ACCESS_TIME, item.m_accessTime, m_dateOnly)};
    case CSV_COL_CRC32:
      return {item.GetCrc32()};
    case CSV_COL_MD5:
      return {item.GetMd5()};
    case CSV_COL_SHA1:
      return {item.GetSha1()};
    case CSV_COL_SHA256:
      return {item.GetSha256()};
    case CSV_COL_SHA512:
      return {item.GetSha512()};
    case CSV_COL_COMMENT: {
      std::wstring comment = item.GetComment();
      // An empty comment counts as absent, so the CSV writer leaves it unquoted.
      const bool present = !comment.empty();
      return {std::move(comment), present};
    }
    default:
      break;
  }
  // Only catalog columns and unknown codes reach this point, so item-only columns never touch the
  // catalog cache.
  UseCatalog(item.m_catalog);
  switch (column) {
    case CSV_COL_CATALOG: return {m_catalogName};
    case CSV_COL_CATEGORY: return {m_categoryPath, m_hasCategory};
    // The catalog name is always present, even when empty; ID and time are present only when the
    // item has a catalog, and a category only when the document found it.
    case CSV_COL_CATALOG_ID: return {m_catalogId, m_catalog != nullptr};
    case CSV_COL_CATALOG_TIME: return {m_catalogTime, m_catalog != nullptr};
    default: return {std::wstring(), false};
  }
}

std::wstring FormatDateTimeMinutes(platform::FILETIME time) { return FormatFields(time, false); }
std::wstring FormatDateOnly(platform::FILETIME time) { return FormatFields(time, true); }

}  // namespace hdx
