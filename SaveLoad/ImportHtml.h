// The import of HTML tables such as the HTML export writes: every table
// becomes a catalog, its header row of "th" cells names the columns and
// every other row of "td" cells is one item.
#pragma once

#include <string_view>
#include <vector>

#include "SaveLoad/HtmlTableReader.h"
#include "SaveLoad/ImportThread.h"

namespace hdx {

// The column code of a header text (the own CSV's codes 1 to 15, "Date"
// for the update time); 0 for any other text.
int HtmlColumnCode(std::wstring_view headerText);

class ImportHtmlThread : public ImportThread {
 public:
  ImportHtmlThread(const ImportOwner& owner, HDXDoc* document, std::wstring path)
      : ImportThread(owner, document, std::move(path)) {}
  ~ImportHtmlThread() override { StopAndWait(); }

 protected:
  ImportStatus Import(ImportInput& input) override;

 private:
  // Files the rows of one table, each dropped row counted at its own line;
  // a fault when its header has more than 18 recognised texts.
  ImportStatus WalkTable(const HtmlTagNode& table);
};

}  // namespace hdx
