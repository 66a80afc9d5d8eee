/*
 * Reads HTML tables line by line through HtmlTableReader and files each finished table's rows as
 * catalog items. Import feeds the reader, which calls back once per table. WalkTable finds the
 * header row, turns its th texts into column codes, then walks every other row, matching its td
 * cells to those codes in order. A fault from one table stops the reading, and cancellation is
 * checked both between lines and inside the callback.
 */
#include "SaveLoad/ImportHtml.h"

#include "Catalog/ListingDate.h"
#include "SaveLoad/CsvFormat.h"
#include "SaveLoad/ImportText.h"
#include "SaveLoad/ImportTraversers.h"

namespace hdx {

namespace {

// The rows of a table: its own "tr" children and those of its row groups,
// in document order.
std::vector<const HtmlTagNode*> TableRows(const HtmlTagNode& table) {
  // Looks only one level into thead, tbody and tfoot; a tr held by any other element is not a row
  // of this table.
  std::vector<const HtmlTagNode*> rows;
  for (const HtmlTagNodePtr& child : table.m_children) {
    if (child->m_name == L"tr") {
      rows.push_back(child.get());
    } else if (child->m_name == L"thead" || child->m_name == L"tbody" || child->m_name == L"tfoot") {
      for (const HtmlTagNodePtr& row : child->m_children)
        if (row->m_name == L"tr") rows.push_back(row.get());
    }
  }
  return rows;
}

// The header is a row whose first child is a th; a row starting with a td is an item row even if
// th cells follow.
bool IsHeaderRow(const HtmlTagNode& row) { return !row.m_children.empty() && row.m_children[0]->m_name == L"th"; }

// A text ParseListingDate refuses leaves both the field and its property bit untouched, so the
// time stays absent.
void SetTime(CatalogItem& item, uint32_t bit, FILETIME CatalogItem::*field, const std::wstring& text) {
  FILETIME time = 0;
  if (!ParseListingDate(&time, text)) return;
  item.*field = time;
  item.m_properties |= bit;
}

}  // namespace

// "Date" is matched before CsvColumnCode, and codes past CSV_COL_CATEGORY become CSV_COL_NONE, so
// only the listed columns can head an HTML table.
int HtmlColumnCode(std::wstring_view text) {
  if (text == L"Date") return CSV_COL_UPDATE_TIME;
  int code = CsvColumnCode(text);
  return code <= CSV_COL_CATEGORY ? code : CSV_COL_NONE;
}

ImportStatus ImportHtmlThread::Import(ImportInput& input) {
  ImportStatus fault;
  // Returning false stops the reader, after which Going() turns false and the feeding loop ends;
  // the table's fault is kept in `fault`.
  HtmlTableReader reader([&](const HtmlTagNode& table) {
    if (IsCancelRequested()) return false;
    fault = WalkTable(table);
    return fault.ok();
  });
  std::wstring line;
  while (reader.Going() && input.ReadLine(&line)) {
    // A cancel returns an empty status, not a fault.
    if (IsCancelRequested()) return {};
    ReportProgress(input);
    reader.FeedLine(line);
  }
  // A read error of the input is reported ahead of any fault a table gave.
  if (!input.Status().ok()) return input.Status();
  // Finish lets the reader deliver what it still holds; it is skipped after a fault or a cancel,
  // so no further table is walked.
  if (fault.ok() && !IsCancelRequested()) reader.Finish();
  return fault;
}

ImportStatus ImportHtmlThread::WalkTable(const HtmlTagNode& table) {
  std::vector<const HtmlTagNode*> rows = TableRows(table);
  const HtmlTagNode* header = nullptr;
  for (const HtmlTagNode* row : rows)
    if (IsHeaderRow(*row)) {
      header = row;
      break;
    }
  // A table with no th-first row, or with no recognised header text, is skipped without a fault.
  if (!header) return {};
  std::vector<int> columns;
  for (const HtmlTagNodePtr& cell : header->m_children)
    if (cell->m_name == L"th")
      if (int code = HtmlColumnCode(cell->m_text)) columns.push_back(code);
  if (columns.empty()) return {};
  if (columns.size() > kCsvMaxHeaderColumns) {
    ImportStatus status;
    status.fault = ImportFault::kFormat;
    status.line = header->m_line;
    status.detail = L"表の見出しの列名が 18 を超えています。";
    return status;
  }

  m_newCatalog = 1;
  // These are declared once per table, so a table without a catalog, category or folder column
  // files every row with an empty value.
  std::wstring catalogName, categoryPath, folderPath;
  for (const HtmlTagNode* row : rows) {
    if (row == header) continue;
    if (IsCancelRequested()) break;
    CatalogItemPtr item = NewImportedFile();
    bool isFolder = false;
    size_t used = 0;
    for (const HtmlTagNodePtr& cell : row->m_children) {
      // Non-td children and cells beyond the last recognised column are ignored; `used` counts
      // only the matched td cells.
      if (cell->m_name != L"td" || used >= columns.size()) continue;
      const std::wstring& text = cell->m_text;  // entities already decoded
      switch (columns[used++]) {
        case CSV_COL_DIR:
          folderPath = text;
          break;
        case CSV_COL_NAME:
          item->m_name = text;
          break;
        case CSV_COL_SIZE:
          isFolder = text == kCsvFolderSize;
          // A size text equal to kCsvFolderSize marks a folder and keeps no size; a negative
          // parsed value is clamped to 0.
          if (!isFolder) item->m_size = static_cast<uint64_t>(std::max<int64_t>(0, ParseDecimal64(text)));
          break;
        case CSV_COL_ATTR:
          item->m_attributes = ParseAttributeLetters(text);
          break;
        case CSV_COL_CREATE_TIME:
          SetTime(*item, ITEM_PROP_CREATE_TIME, &CatalogItem::m_createTime, text);
          break;
        case CSV_COL_UPDATE_TIME:
          SetTime(*item, ITEM_PROP_UPDATE_TIME, &CatalogItem::m_updateTime, text);
          break;
        case CSV_COL_ACCESS_TIME:
          SetTime(*item, ITEM_PROP_ACCESS_TIME, &CatalogItem::m_accessTime, text);
          break;
        case CSV_COL_CRC32:
          item->SetCrc32(text);
          break;
        case CSV_COL_MD5:
          item->SetMd5(text);
          break;
        case CSV_COL_SHA1:
          item->SetSha1(text);
          break;
        case CSV_COL_SHA256:
          item->SetSha256(text);
          break;
        case CSV_COL_SHA512:
          item->SetSha512(text);
          break;
        case CSV_COL_COMMENT:
          if (!text.empty()) {
            item->SetComment(text);
            item->m_properties |= ITEM_PROP_COMMENT;
          }
          break;
        case CSV_COL_CATALOG:
          catalogName = text;
          break;
        case CSV_COL_CATEGORY:
          categoryPath = text;
          break;
        default:
          break;
      }
    }
    // A row with fewer td cells than recognised columns is dropped at its own line.
    if (used != columns.size()) {
      DropLine(row->m_line);
      continue;
    }
    // The folder is made after every cell is read, so the fields already set on the file item can
    // be carried into it.
    if (isFolder) item = MakeImportedFolder(*item);
    if (!AddItem(catalogName, categoryPath, folderPath, std::move(item))) DropLine(row->m_line);
  }
  return {};
}

}  // namespace hdx
