// The import of the program's own CSV format (CsvFormat.h): the header
// names the columns, every further line is one item (more than one line
// when a quoted Dir or Name holds a line break), a change of CatalogID
// starts a new catalog.
#pragma once

#include "SaveLoad/ImportThread.h"

namespace hdx {

class ImportCsvThread : public ImportThread {
 public:
  ImportCsvThread(const ImportOwner& owner, HDXDoc* document, std::wstring path, int separatorIndex)
      : ImportThread(owner, document, std::move(path)), m_separatorIndex(separatorIndex) {}
  ~ImportCsvThread() override { StopAndWait(); }

  int m_separatorIndex;  // 0 comma, 1 and above TAB

 protected:
  ImportStatus Import(ImportInput& input) override;
};

}  // namespace hdx
