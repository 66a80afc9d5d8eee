/*
 * Builds the check-list rows for a target and maps row ticks to switch indexes and back. The rows
 * are rebuilt from the column table on every call, and ticks match rows by position, so a tick
 * vector and its rows must come from the same target.
 */
#include "Search/SearchTargetRows.h"

#include "Main/ColumnDefinitionTable.h"

std::vector<SearchTargetRow> SearchTargetRows(int target) {
  std::vector<SearchTargetRow> rows;
  // Any target other than 1 counts as items.
  const bool catalogs = target == 1;
  if (!catalogs) {
    rows.push_back({L"ファイル", SearchOptions::kFiles});
    rows.push_back({L"フォルダ", SearchOptions::kFolders});
    rows.push_back({L"アーカイブ内", SearchOptions::kInsideArchives});
  }
  for (const ColumnDefinition& column : ColumnDefinitionTable) {
    if (!column.m_enabled || !(catalogs ? column.m_forCatalogs : column.m_forItems)) continue;
    // A column's switch is kFirstColumn plus its column kind.
    rows.push_back({column.m_label, SearchOptions::kFirstColumn + column.m_kind});
  }
  return rows;
}

std::vector<bool> SearchTargetTicks(int target, const SearchOptions& options) {
  std::vector<bool> ticks;
  for (const SearchTargetRow& row : SearchTargetRows(target)) ticks.push_back(options.m_switches[row.switchIndex] != 0);
  return ticks;
}

void ApplySearchTargetTicks(int target, const std::vector<bool>& ticks, SearchOptions& options) {
  // Switch 2 records the target before the rows' switches are written.
  options.m_switches[SearchOptions::kTargetCatalogs] = target == 1 ? 1 : 0;
  const std::vector<SearchTargetRow> rows = SearchTargetRows(target);
  for (size_t r = 0; r < rows.size(); ++r)
    options.m_switches[rows[r].switchIndex] = r < ticks.size() && ticks[r] ? 1 : 0;
  // Items have no archive row: the archives switch copies the Files tick, so ticking Files also
  // makes archive items candidates.
  if (target != 1) options.m_switches[SearchOptions::kArchives] = options.m_switches[SearchOptions::kFiles];
}
