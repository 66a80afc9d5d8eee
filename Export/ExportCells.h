// The columns of the CSV and HTML exports and the text of each cell, shared
// by both writers. Columns are the CSV format's codes (CsvFormat.h) in
// their fixed order; each writer quotes or escapes the texts itself.
#pragma once

#include <string>
#include <vector>

#include "Export/ExportSettings.h"
#include "platform/win_time.h"

class HDXDoc;

namespace hdx {

class Catalog;
class CatalogItem;

// Dir always, then each column whose switch is on, in code order. The HTML
// export has no CatalogID column.
std::vector<int> ExportColumns(const ExportSettings& settings, bool withCatalogId);

// One cell's text before quoting. `present` is false for a comment the item
// lacks and for a category the document does not know.
struct ExportCell {
  std::wstring text;
  bool present = true;
};

// The cell texts of one item. Catalog values are looked up once per
// catalog, so a run over a catalog's items stays cheap.
class ExportCellTexts {
 public:
  ExportCellTexts(const HDXDoc& doc, bool dateOnly) : m_doc(doc), m_dateOnly(dateOnly) {}

  // Dir is the parent folder's path from below the catalog root, the names
  // joined with "/" (empty directly below the root); times are local
  // times, except for members of archives, which keep theirs; an absent
  // time is empty.
  ExportCell Cell(int column, const CatalogItem& item);

 private:
  void UseCatalog(const Catalog* catalog);

  const HDXDoc& m_doc;
  bool m_dateOnly;
  const Catalog* m_catalog = nullptr;
  bool m_catalogKnown = false;
  std::wstring m_catalogName;
  std::wstring m_categoryPath;
  bool m_hasCategory = false;
  std::wstring m_catalogId;
  std::wstring m_catalogTime;
};

// "%04d/%02d/%02d %02d:%02d" and "%04d/%02d/%02d" of a file time's calendar
// fields, as stored.
std::wstring FormatDateTimeMinutes(platform::FILETIME time);
std::wstring FormatDateOnly(platform::FILETIME time);

}  // namespace hdx
