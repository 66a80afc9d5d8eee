// The import of any separated text file whose columns the user maps to six
// roles (folder, name, size, update time, catalog, category), and the
// logic of its dialog: the preview of the first lines and the checks of OK.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "SaveLoad/ImportThread.h"

namespace hdx {

// The roles in the order of the dialog's lists and of the role map.
enum CsvCustomRole : int {
  CSV_ROLE_FOLDER = 0,
  CSV_ROLE_NAME,
  CSV_ROLE_SIZE,
  CSV_ROLE_UPDATE_TIME,
  CSV_ROLE_CATALOG,
  CSV_ROLE_CATEGORY,
  kCsvRoleCount,
};
// The column chosen for each role, from 0; -1 for none.
using CsvCustomColumns = std::array<int, kCsvRoleCount>;

// The catalog name of lines without a catalog column.
inline constexpr wchar_t kCsvCustomDefaultCatalog[] = L"unnamed";

class ImportCsvCustomThread : public ImportThread {
 public:
  // Archive promotion off: a file line given children becomes a folder.
  ImportCsvCustomThread(const ImportOwner& owner, HDXDoc* document, std::wstring path);
  ~ImportCsvCustomThread() override { StopAndWait(); }

  void SetColumns(const CsvCustomColumns& columns);

  int m_folderColumn = -1;
  int m_nameColumn = -1;
  int m_sizeColumn = -1;
  int m_updateTimeColumn = -1;
  int m_catalogColumn = -1;
  int m_categoryColumn = -1;
  int m_removeQuotes = 0;
  int m_skipFirstLine = 0;
  wchar_t m_separator = L',';

 protected:
  ImportStatus Import(ImportInput& input) override;
};

// What OK refuses, as the message box says it; empty when the choice is
// fine. The file must exist, a name column be chosen, and no column serve
// two roles (the import would then match no line).
std::wstring CheckCsvCustomChoice(const std::wstring& path, const CsvCustomColumns& columns);

// The folder value as a folder path: "\" to "/", one trailing "/" and a
// drive prefix removed ("D:\Music\Jazz\" gives "Music/Jazz").
std::wstring CsvCustomFolderPath(std::wstring value);

// The preview: up to ten lines of the file, read as the import reads them.
// False (lines untouched) when the file cannot be read.
bool LoadCsvPreview(const std::wstring& path, std::vector<std::wstring>* lines, ImportStatus* status = nullptr);
// One preview line cut without regard to quotes; with `removeQuotes` one
// enclosing pair is removed from each value.
std::vector<std::wstring> SplitPreviewLine(const std::wstring& line, wchar_t separator, bool removeQuotes);

}  // namespace hdx
