#include "SaveLoad/ImportCsv.h"

#include <cstdio>
#include <vector>

#include "Catalog/ListingDate.h"
#include "SaveLoad/CsvFormat.h"
#include "SaveLoad/CsvRecordReader.h"
#include "SaveLoad/ImportText.h"
#include "SaveLoad/ImportTraversers.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx {

namespace {

ImportStatus HeaderFault(const wchar_t* detail) {
  ImportStatus status;
  status.fault = ImportFault::kFormat;
  status.line = 1;
  status.detail = detail;
  return status;
}

void SetTime(CatalogItem& item, uint32_t bit, FILETIME CatalogItem::*field, std::wstring_view text) {
  FILETIME time = 0;
  if (!ParseListingDate(&time, text)) return;
  item.*field = time;
  item.m_properties |= bit;
}

}  // namespace

ImportStatus ImportCsvThread::Import(ImportInput& input) {
  const wchar_t separator = CsvSeparator(m_separatorIndex);
  std::wstring line;
  if (!input.ReadLine(&line)) return input.Status();

  std::vector<int> columns;
  std::ptrdiff_t pos = 0;
  for (;;) {
    std::wstring name = SplitQuotedField(line, separator, &pos);
    if (pos < 0) break;
    if (int code = CsvColumnCode(name)) columns.push_back(code);
  }
  if (columns.empty())
    return HeaderFault(
        L"見出し行に Dir, Name などの列名がありません (区切り文字が違うか、この形式のファイルではありません)。");
  if (columns.size() > kCsvMaxHeaderColumns) return HeaderFault(L"見出し行の列名が 18 を超えています。");

  std::wstring catalogName, categoryPath, folderPath;
  int64_t previousId = 0;
  bool catalogTimeApplied = false;
  CsvRecordReader records(input, separator, columns);
  for (;;) {
    const CsvRecordReader::Result read = records.Next(&line);
    if (read == CsvRecordReader::Result::kEnd || IsCancelRequested()) break;
    ReportProgress(input);
    if (read == CsvRecordReader::Result::kBroken) {
      DropLines(records.FirstLine(), records.LastLine());
      continue;
    }

    CatalogItemPtr item = NewImportedFile();
    bool isFolder = false;
    int64_t catalogId = 0;
    bool hasCatalogTime = false;
    platform::SYSTEMTIME catalogTime{};
    size_t used = 0;
    pos = 0;
    for (;;) {
      std::wstring_view value = SplitQuotedFieldView(line, separator, &pos);
      if (pos < 0) break;
      if (used >= columns.size()) continue;  // values past the header's columns
      switch (columns[used++]) {
        case CSV_COL_DIR:
          folderPath = UnquoteCsvText(value);
          break;
        case CSV_COL_NAME:
          item->m_name = UnquoteCsvText(value);
          break;
        case CSV_COL_SIZE:
          isFolder = value == kCsvFolderSize;
          if (!isFolder) item->m_size = static_cast<uint64_t>(std::max<int64_t>(0, ParseDecimal64(value)));
          break;
        case CSV_COL_ATTR:
          item->m_attributes = ParseAttributeLetters(value);
          break;
        case CSV_COL_CREATE_TIME:
          SetTime(*item, ITEM_PROP_CREATE_TIME, &CatalogItem::m_createTime, value);
          break;
        case CSV_COL_UPDATE_TIME:
          SetTime(*item, ITEM_PROP_UPDATE_TIME, &CatalogItem::m_updateTime, value);
          break;
        case CSV_COL_ACCESS_TIME:
          SetTime(*item, ITEM_PROP_ACCESS_TIME, &CatalogItem::m_accessTime, value);
          break;
        case CSV_COL_CRC32:
          if (!value.empty()) item->SetCrc32(std::wstring(value));  // a new item has none to clear
          break;
        case CSV_COL_MD5:
          if (!value.empty()) item->SetMd5(std::wstring(value));  // a new item has none to clear
          break;
        case CSV_COL_SHA1:
          if (!value.empty()) item->SetSha1(std::wstring(value));  // a new item has none to clear
          break;
        case CSV_COL_SHA256:
          if (!value.empty()) item->SetSha256(std::wstring(value));  // a new item has none to clear
          break;
        case CSV_COL_SHA512:
          if (!value.empty()) item->SetSha512(std::wstring(value));  // a new item has none to clear
          break;
        case CSV_COL_COMMENT: {
          std::wstring comment = UnescapeCsvBackslashes(UnquoteCsvText(value));
          if (!comment.empty()) {
            item->SetComment(comment);
            item->m_properties |= ITEM_PROP_COMMENT;
          }
          break;
        }
        case CSV_COL_CATALOG:
          catalogName = UnquoteCsvText(value);
          break;
        case CSV_COL_CATEGORY:
          categoryPath = UnescapeCsvBackslashes(UnquoteCsvText(value));
          break;
        case CSV_COL_CATALOG_ID:
          catalogId = ParseDecimal64(value);
          break;
        case CSV_COL_CATALOG_TIME: {
          FILETIME time = 0;
          hasCatalogTime = ParseListingDate(&time, value) && platform::FileTimeToSystemTime(time, &catalogTime);
          break;
        }
        default:
          break;
      }
    }
    if (used != columns.size()) {
      wchar_t text[80];
      swprintf(text, 80, L"カラム情報が足りません (%d/%d)", static_cast<int>(used), static_cast<int>(columns.size()));
      Log(LOG_CHANNEL_ERROR, text);
      DropLines(records.FirstLine(), records.LastLine());
      continue;
    }
    if (isFolder) item = MakeImportedFolder(*item);
    if (catalogId != previousId) {
      m_newCatalog = 1;
      catalogTimeApplied = false;
      previousId = catalogId;
    }
    if (!AddItem(catalogName, categoryPath, folderPath, std::move(item))) {
      DropLines(records.FirstLine(), records.LastLine());
      continue;
    }
    if (hasCatalogTime && !catalogTimeApplied && m_currentCatalog) {
      m_currentCatalog->m_time = catalogTime;
      catalogTimeApplied = true;
    }
  }
  return input.Status();
}

}  // namespace hdx
