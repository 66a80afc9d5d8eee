/*
 * Writes the CSV export through WriteExportFile: a header line of column names, then one line per
 * item built from ExportCellTexts and quoted per column. Items come from the search hits or from
 * each chosen catalog's tree. Running out of memory becomes a false result with kNoMemoryText.
 */
#include "Export/ExportCsv.h"

#include <new>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CsvFormat.h"
#include "Export/ExportCells.h"
#include "Export/ExportFile.h"
#include "Export/ExportList.h"
#include "util/NoMemoryText.h"

namespace hdx {

namespace {

bool IsQuoted(int column) {
  return column == CSV_COL_DIR || column == CSV_COL_NAME || column == CSV_COL_COMMENT || column == CSV_COL_CATALOG ||
         column == CSV_COL_CATEGORY;
}

}  // namespace

bool ExportCsv(const std::wstring& path, const HDXDoc& doc, const ExportSettings& settings,
               const OutputTarget& target, std::wstring* error) {
  try {
    const std::vector<int> columns = ExportColumns(settings, true);
    const wchar_t separator = CsvSeparator(settings.option);

    return WriteExportFile(
        path,
        [&](ExportLineSink& sink) {
          std::wstring line;
          for (int column : columns) {
            // Every name, the last included, is followed by the separator, and data lines do the
            // same.
            line += CsvColumnName(column);
            line += separator;
          }
          sink.Line(line);
          // Created inside the pass because WriteExportFile may run this lambda more than once,
          // and each pass then starts with an empty catalog cache.
          ExportCellTexts cells(doc, settings.On(EXPORT_DATE_ONLY));
          // One item's line; false when the pass ends there.
          const auto write = [&](const CatalogItem& item) {
            line.clear();
            for (int column : columns) {
              ExportCell cell = cells.Cell(column, item);
              if (column == CSV_COL_COMMENT || column == CSV_COL_CATEGORY) cell.text = EscapeCsvBackslashes(cell.text);
              // An absent comment or category, like an unquoted column, goes in as bare text; an
              // item without a comment adds nothing between two separators.
              if (IsQuoted(column) && cell.present)
                line += QuoteCsvText(cell.text);
              else
                line += cell.text;
              line += separator;
            }
            sink.Line(line);
            // Ends the walk once a line needed UTF-8 or a write failed, since the sink ignores
            // later lines of this pass anyway.
            return !sink.NeedsUtf8() && !sink.Failed();
          };
          if (target.searchResults) {
            for (const CatalogItem* item : target.itemHits)
              if (!write(*item)) return;
          } else {
            for (const Catalog* catalog : ChosenCatalogs(doc, target.catalogIds))
              if (!WalkCatalogTree(*catalog->GetRootFolder(), write)) return;
          }
        },
        error);
  } catch (const std::bad_alloc&) {
    // The temporary went with the unwinding: the earlier file stays.
    if (error) *error = kNoMemoryText;
    return false;
  }
}

bool ExportCsv(const std::wstring& path, const HDXDoc& doc, const ExportSettings& settings, std::wstring* error) {
  return ExportCsv(path, doc, settings, CurrentOutputTarget(), error);
}

}  // namespace hdx
