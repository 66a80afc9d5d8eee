// Feeds arbitrary bytes to the settings file reader, then loads the options
// from it. The file must serialize to a text that parses back to itself;
// the loaded column settings must be well formed and the bounded counts
// within their bounds; the columns and the history size, written into that
// same file, must read back the same. Only the keys the check reads back
// are written: writing all the options per input cost most of the time
// and checked nothing more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Main/ColumnSetting.h"
#include "Main/ColumnSettingsIni.h"
#include "Main/IniFile.h"
#include "Main/Options.h"
#include "Main/SearchSettingsIni.h"
#include "platform/utf16.h"
#include "util/MRUStringList.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Kinds 0 to 73 at the first positions, then -1; the order array lists
// each of them once, then -1.
void CheckList(const hdx::ColumnSetting& list) {
  int columns = 0;
  while (columns < hdx::COLUMN_KIND_COUNT && list.m_columns[columns] != -1) {
    Check(list.m_columns[columns] >= 0 && list.m_columns[columns] < hdx::COLUMN_KIND_COUNT);
    ++columns;
  }
  bool seen[hdx::COLUMN_KIND_COUNT] = {};
  for (int position = 0; position < hdx::COLUMN_KIND_COUNT; ++position) {
    const int column = list.m_order[position];
    if (position >= columns) {
      Check(column == -1 && list.m_columns[position] == -1);
      continue;
    }
    Check(column >= 0 && column < columns && !seen[column]);
    seen[column] = true;
  }
}

void CheckSameColumns(const hdx::ColumnSetting& a, const hdx::ColumnSetting& b) {
  Check(a.m_columns == b.m_columns && a.m_order == b.m_order && a.m_widths == b.m_widths);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > IniFile::kMaxFileBytes) return 0;
  IniFile ini;
  ini.Parse(std::string(reinterpret_cast<const char*>(data), size));
  const std::string once = ini.Serialize();
  IniFile again;
  again.Parse(once);
  Check(again.Serialize() == once);

  // A copy of one made before: constructing runs a load of its own.
  static const Options kFresh;
  Options options = kFresh;
  options.Load(ini);
  CheckList(options.FileListColumns);
  CheckList(options.SearchResultColumns);
  CheckList(options.SearchResultCatalogColumns);
  Check(options.ColumnSets.size() <= static_cast<size_t>(kMaxColumnSets));
  for (const hdx::ColumnSettingPtr& set : options.ColumnSets) {
    Check(set != nullptr);
    for (int kind : set->m_columns) Check(kind >= -1 && kind < hdx::COLUMN_KIND_COUNT);
  }
  Check(options.searchHistory.GetCapacity() >= 0 && options.searchHistory.GetCapacity() <= kMaxSearchHistory);
  Check(options.searchHistory.GetCount() <= options.searchHistory.GetCapacity());
  Check(platform::Utf16Length(options.FontLogPanel.lfFaceName) <= LogFontW::kMaxFaceUnits);

  SaveListColumnSettings(ini, {options.FileListColumns, options.SearchResultColumns,
                               options.SearchResultCatalogColumns});
  SaveColumnSets(ini, options.ColumnSets);
  SaveSearchHistory(ini, options.searchHistory);
  ListColumnSettings lists;
  LoadListColumnSettings(ini, lists);
  CheckSameColumns(options.FileListColumns, lists.fileList);
  CheckSameColumns(options.SearchResultColumns, lists.searchItems);
  CheckSameColumns(options.SearchResultCatalogColumns, lists.searchCatalogs);
  const std::vector<hdx::ColumnSettingPtr> sets = LoadColumnSets(ini);
  Check(options.ColumnSets.size() == sets.size());
  for (size_t n = 0; n < sets.size(); ++n) CheckSameColumns(*options.ColumnSets[n], *sets[n]);
  MRUStringList history;
  LoadSearchHistory(ini, history);
  Check(options.searchHistory.GetCapacity() == history.GetCapacity());
  return 0;
}
