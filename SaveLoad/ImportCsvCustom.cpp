/*
 * Imports a separated text file whose columns the user maps to roles, and provides the dialog's
 * helpers. Import inverts the chosen role-to-column mapping into a column-to-role map, then fills
 * one item per line from the mapped values. A line is kept only if every chosen role found a value
 * and AddItem accepts it. The helpers check the dialog's choice, load up to ten preview lines, and
 * split a preview line.
 */
#include "SaveLoad/ImportCsvCustom.h"

#include <sys/stat.h>

#include <algorithm>

#include "Catalog/ListingDate.h"
#include "SaveLoad/ImportText.h"
#include "SaveLoad/ImportTraversers.h"
#include "platform/codepage.h"

namespace hdx {

ImportCsvCustomThread::ImportCsvCustomThread(const ImportOwner& owner, HDXDoc* document, std::wstring path)
    : ImportThread(owner, document, std::move(path)) {
  m_archivePromotion = 0;
}

void ImportCsvCustomThread::SetColumns(const CsvCustomColumns& c) {
  m_folderColumn = c[CSV_ROLE_FOLDER];
  m_nameColumn = c[CSV_ROLE_NAME];
  m_sizeColumn = c[CSV_ROLE_SIZE];
  m_updateTimeColumn = c[CSV_ROLE_UPDATE_TIME];
  m_catalogColumn = c[CSV_ROLE_CATALOG];
  m_categoryColumn = c[CSV_ROLE_CATEGORY];
}

// Example: name in column 0 and folder in column 2 give widest 3, roles 2 and roleOf {NAME, -1,
// FOLDER}.
ImportStatus ImportCsvCustomThread::Import(ImportInput& input) {
  const int chosen[kCsvRoleCount] = {m_folderColumn,     m_nameColumn,    m_sizeColumn,
                                     m_updateTimeColumn, m_catalogColumn, m_categoryColumn};
  int widest = 0, roles = 0;
  for (int column : chosen) {
    widest = std::max(widest, column + 1);
    if (column >= 0) ++roles;
  }
  // A column chosen twice keeps the later role, so such a line never
  // matches all roles; the dialog refuses that choice.
  std::vector<int> roleOf(static_cast<size_t>(std::max(widest, 1)), -1);
  for (int role = 0; role < kCsvRoleCount; ++role)
    if (chosen[role] >= 0) roleOf[static_cast<size_t>(chosen[role])] = role;

  std::wstring line;
  // The skipped first line is read and thrown away; if even that read fails, the input's status is
  // returned.
  if (m_skipFirstLine && !input.ReadLine(&line)) return input.Status();
  while (input.ReadLine(&line)) {
    if (IsCancelRequested()) break;
    ReportProgress(input);

    CatalogItemPtr item = NewImportedFile();
    std::wstring catalogName = kCsvCustomDefaultCatalog, categoryPath, folderPath;
    int matched = 0;
    std::ptrdiff_t pos = 0;
    for (size_t column = 0;; ++column) {
      std::wstring value;
      if (m_removeQuotes) {
        value = SplitQuotedField(line, m_separator, &pos);
        if (pos < 0) break;
        // With quote removal on, up to two enclosing pairs are stripped after the quote-aware
        // split.
        value = std::wstring(RemoveEnclosingQuotes(RemoveEnclosingQuotes(value)));
      } else {
        value = SplitField(&pos, line, m_separator);
        if (pos < 0) break;
      }
      // Columns with no role are skipped; `matched` counts only mapped columns actually present on
      // the line.
      if (column >= roleOf.size() || roleOf[column] < 0) continue;
      ++matched;
      switch (roleOf[column]) {
        case CSV_ROLE_FOLDER:
          folderPath = CsvCustomFolderPath(std::move(value));
          break;
        case CSV_ROLE_NAME:
          item->m_name = value;
          break;
        case CSV_ROLE_SIZE:
          item->m_size = static_cast<uint64_t>(std::max<int64_t>(0, ParseDecimal64(value)));
          break;
        case CSV_ROLE_UPDATE_TIME: {
          FILETIME time = 0;
          if (ParseListingDate(&time, value)) {  // no valid date: the time stays absent
            item->m_updateTime = time;
            item->m_properties |= ITEM_PROP_UPDATE_TIME;
          }
          break;
        }
        case CSV_ROLE_CATALOG:
          catalogName = value;
          break;
        case CSV_ROLE_CATEGORY:
          categoryPath = value;
          break;
        default:
          break;
      }
    }
    // A line too short to reach a chosen column leaves `matched` below `roles`, for example 1 of
    // 2, and is dropped along with lines AddItem rejects.
    if (matched != roles || !AddItem(catalogName, categoryPath, folderPath, std::move(item)))
      DropLine(input.LineNumber());
  }
  return input.Status();
}

// The trailing slash is removed before the drive prefix, so StripDrivePrefix sees "D:/Music/Jazz"
// for "D:\Music\Jazz\".
std::wstring CsvCustomFolderPath(std::wstring value) {
  std::replace(value.begin(), value.end(), L'\\', L'/');
  if (!value.empty() && value.back() == L'/') value.pop_back();
  StripDrivePrefix(value);
  return value;
}

// The checks run in order (file, name, duplicates), and only the first problem found is reported.
std::wstring CheckCsvCustomChoice(const std::wstring& path, const CsvCustomColumns& columns) {
  struct stat st;
  if (path.empty() || stat(platform::EncodeOsName(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return L"ファイルが存在しません";
  if (columns[CSV_ROLE_NAME] < 0) return L"名前の該当先を選んでください";
  for (int a = 0; a < kCsvRoleCount; ++a)
    for (int b = a + 1; b < kCsvRoleCount; ++b)
      if (columns[a] >= 0 && columns[a] == columns[b]) {
        wchar_t text[120];
        // The column is reported from 1, so index 2 appears as "3 列目".
        swprintf(text, 120, L"%d 列目が二つの項目に選ばれています。一つの列は一つの項目にだけ選んでください",
                 columns[a] + 1);
        return text;
      }
  return {};
}

// Lines are read through ImportInput, so the preview decodes text the same way the import does.
bool LoadCsvPreview(const std::wstring& path, std::vector<std::wstring>* lines, ImportStatus* status) {
  constexpr size_t kPreviewLines = 10;
  ImportInput input;
  std::shared_ptr<ImportSource> source = MakeFileImportSource(path);
  std::vector<std::wstring> read;
  if (input.Open(*source)) {
    std::wstring line;
    while (read.size() < kPreviewLines && input.ReadLine(&line)) read.push_back(line);
  }
  // The status is written whether or not the read succeeded.
  if (status) *status = input.Status();
  // An empty file previews as no lines.
  if (!input.Status().ok() && input.Status().fault != ImportFault::kEmpty) return false;
  *lines = std::move(read);
  return true;
}

// Unlike Import, this split ignores quotes and removes at most one enclosing pair.
std::vector<std::wstring> SplitPreviewLine(const std::wstring& line, wchar_t separator, bool removeQuotes) {
  std::vector<std::wstring> values;
  std::ptrdiff_t pos = 0;
  for (;;) {
    std::wstring value = SplitField(&pos, line, separator);
    if (pos < 0) break;
    values.push_back(removeQuotes ? std::wstring(RemoveEnclosingQuotes(value)) : value);
  }
  return values;
}

}  // namespace hdx
