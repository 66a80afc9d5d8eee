/*
 * Imports the program's own CSV format. The header line is split into column codes.
 * CsvRecordReader then yields one record at a time, and the record's values are matched to those
 * codes by position to fill a new item. Each item goes to AddItem under the Catalog, Category and
 * Dir values of its record. Broken, short or rejected records are dropped by their line range, and
 * a change of CatalogID marks the start of a new catalog.
 */
#include "SaveLoad/ImportCsv.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Catalog/ListingDate.h"
#include "SaveLoad/CsvFormat.h"
#include "SaveLoad/CsvRecordReader.h"
#include "SaveLoad/ImportText.h"
#include "SaveLoad/ImportTraversers.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_hex.h"

namespace hdx {

namespace {

ImportStatus HeaderFault(const wchar_t* detail) {
  ImportStatus status;
  status.fault = ImportFault::kFormat;
  status.line = 1;
  status.detail = detail;
  return status;
}

// A Dir, Name, Comment, Catalog or Category value without its enclosing
// quotes, as UnquoteCsvText gives it; a view into `value` unless a doubled
// quote had to be made single in `*scratch`.
std::wstring_view Unquoted(std::wstring_view value, std::wstring* scratch) {
  // Without an inner quote there is nothing to undouble, so the view into `value` is returned and
  // no copy is made; a view into `*scratch` holds only until the next call with the same scratch.
  const std::wstring_view inner = RemoveEnclosingQuotes(value);
  if (inner.find(L'"') == std::wstring_view::npos) return inner;
  *scratch = UnquoteCsvText(value);
  return *scratch;
}

// Keeps the capacity of a text that mostly repeats from line to line.
void Keep(std::wstring* text, std::wstring_view value) {
  // A folder's Dir or Catalog value usually repeats on every line, and an equal value leaves the
  // string untouched.
  if (*text != value) text->assign(value);
}

// The digests of one line: a text of exactly its kind's length sets it (a
// new item has none to clear, other texts are ignored). Set on the item
// last kind first, so its digest bytes are allocated once.
class LineDigests {
 public:
  // HexToBytes must yield exactly DigestBytes(kind) bytes; otherwise the kind stays unset. The
  // 64-byte buffer fits the longest digest, SHA-512.
  void Take(DigestKind kind, std::wstring_view hex) {
    uint8_t bytes[64];
    if (!fqx::HexToBytes(hex, bytes, DigestBytes(kind))) return;
    const auto k = static_cast<size_t>(kind);
    std::memcpy(m_bytes[k], bytes, DigestBytes(kind));
    m_set[k] = true;
  }
  void SetOn(CatalogItem& item) const {
    // `k-- > 0` tests before it decrements, so the body sees k from 4 down to 0 and the unsigned k
    // never wraps into it.
    for (size_t k = kKinds; k-- > 0;)
      if (m_set[k]) item.SetDigestBytes(static_cast<DigestKind>(k), m_bytes[k]);
  }

 private:
  static constexpr size_t kKinds = 5;
  uint8_t m_bytes[kKinds][64];
  // m_bytes is left uninitialized; a row is only read where its m_set flag is true.
  bool m_set[kKinds] = {};
};

// Text that ParseListingDate rejects leaves both the time field and its property bit unset.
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
  // An input that yields no first line returns its status, so empty or unreadable files stop here.
  if (!input.ReadLine(&line)) return input.Status();

  std::vector<int> columns;
  std::ptrdiff_t pos = 0;
  for (;;) {
    std::wstring name = SplitQuotedField(line, separator, &pos);
    if (pos < 0) break;
    // Names for which CsvColumnCode returns 0 are not added to `columns`.
    if (int code = CsvColumnCode(name)) columns.push_back(code);
  }
  if (columns.empty())
    return HeaderFault(
        L"見出し行に Dir, Name などの列名がありません (区切り文字が違うか、この形式のファイルではありません)。");
  if (columns.size() > kCsvMaxHeaderColumns) return HeaderFault(L"見出し行の列名が 18 を超えています。");

  // These strings outlive each record, so Keep can reuse their storage from line to line.
  std::wstring catalogName, categoryPath, folderPath, comment, scratch;
  // Starting at 0 means a first record with CatalogID 0, or a file with no CatalogID column, never
  // sets m_newCatalog. For example, IDs 0, 0, 3 set it only at the third record.
  int64_t previousId = 0;
  bool catalogTimeApplied = false;
  CsvRecordReader records(input, separator, columns);
  for (;;) {
    const CsvRecordReader::Result read = records.Next(&line);
    // Cancellation is checked after Next, so a record already read is not imported.
    if (read == CsvRecordReader::Result::kEnd || IsCancelRequested()) break;
    ReportProgress(input);
    // A broken record can span several lines, so its whole range from FirstLine to LastLine is
    // dropped.
    if (read == CsvRecordReader::Result::kBroken) {
      DropLines(records.FirstLine(), records.LastLine());
      continue;
    }

    CatalogItemPtr item = NewImportedFile(&m_arena);
    bool isFolder = false;
    int64_t catalogId = 0;
    bool hasCatalogTime = false;
    platform::SYSTEMTIME catalogTime{};
    size_t used = 0;
    LineDigests digests;
    pos = 0;
    for (;;) {
      std::wstring_view value = SplitQuotedFieldView(line, separator, &pos);
      if (pos < 0) break;
      // Surplus values are skipped, but the loop still runs to the end of the line.
      if (used >= columns.size()) continue;  // values past the header's columns
      switch (columns[used++]) {
        case CSV_COL_DIR:
          Keep(&folderPath, Unquoted(value, &scratch));
          break;
        case CSV_COL_NAME:
          item->SetName(Unquoted(value, &scratch), m_arena);
          break;
        case CSV_COL_SIZE:
          isFolder = value == kCsvFolderSize;
          // A negative parse result is stored as size 0; a folder's size value is never parsed.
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
          digests.Take(DigestKind::Crc32, value);
          break;
        case CSV_COL_MD5:
          digests.Take(DigestKind::Md5, value);
          break;
        case CSV_COL_SHA1:
          digests.Take(DigestKind::Sha1, value);
          break;
        case CSV_COL_SHA256:
          digests.Take(DigestKind::Sha256, value);
          break;
        case CSV_COL_SHA512:
          digests.Take(DigestKind::Sha512, value);
          break;
        case CSV_COL_COMMENT: {
          const std::wstring_view text = Unquoted(value, &scratch);
          // Backslash escapes are decoded only when a backslash occurs, so plain comments are
          // copied as they stand.
          if (text.find(L'\\') == std::wstring_view::npos)
            comment.assign(text);
          else
            comment = UnescapeCsvBackslashes(text);
          // An empty comment leaves the item without ITEM_PROP_COMMENT, even though `comment`
          // keeps its storage across lines.
          if (!comment.empty()) {
            item->SetComment(comment);
            item->m_properties |= ITEM_PROP_COMMENT;
          }
          break;
        }
        case CSV_COL_CATALOG:
          Keep(&catalogName, Unquoted(value, &scratch));
          break;
        case CSV_COL_CATEGORY: {
          const std::wstring_view path = Unquoted(value, &scratch);
          if (path.find(L'\\') == std::wstring_view::npos)
            Keep(&categoryPath, path);
          else
            categoryPath = UnescapeCsvBackslashes(path);
          break;
        }
        case CSV_COL_CATALOG_ID:
          catalogId = ParseDecimal64(value);
          break;
        case CSV_COL_CATALOG_TIME: {
          FILETIME time = 0;
          // A catalog time counts only when it both parses and converts to a SYSTEMTIME.
          hasCatalogTime = ParseListingDate(&time, value) && platform::FileTimeToSystemTime(time, &catalogTime);
          break;
        }
        default:
          break;
      }
    }
    digests.SetOn(*item);
    // A record with fewer values than header columns is logged and dropped; for example, 8 values
    // under 10 columns log "(8/10)".
    if (used != columns.size()) {
      wchar_t text[80];
      swprintf(text, 80, L"カラム情報が足りません (%d/%d)", static_cast<int>(used), static_cast<int>(columns.size()));
      Log(LOG_CHANNEL_ERROR, text);
      DropLines(records.FirstLine(), records.LastLine());
      continue;
    }
    // The item built as a file is replaced by a folder made from its fields.
    if (isFolder) item = MakeImportedFolder(*item, &m_arena);
    // The flag is set before AddItem is called for this record, and catalogTimeApplied is reset so
    // the new catalog can take its own time.
    if (catalogId != previousId) {
      m_newCatalog = 1;
      catalogTimeApplied = false;
      previousId = catalogId;
    }
    if (!AddItem(catalogName, categoryPath, folderPath, std::move(item))) {
      DropLines(records.FirstLine(), records.LastLine());
      continue;
    }
    // Only the first added record of a catalog that carries a valid catalog time sets it; later
    // times are ignored until the CatalogID changes.
    if (hasCatalogTime && !catalogTimeApplied && m_currentCatalog) {
      m_currentCatalog->m_time = catalogTime;
      catalogTimeApplied = true;
    }
  }
  return input.Status();
}

}  // namespace hdx
