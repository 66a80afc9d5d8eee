/*
 * Pure functions over a ColumnSetting. m_columns holds column kinds per display slot up to the
 * first negative entry, m_order holds the control's order per slot, and m_widths holds widths
 * indexed by kind. BuildColumnMenu builds the header menu and InterpretColumnMenu decodes a chosen
 * id; the window carries out its kAdd and kRemove results with AddColumnKind, RemoveColumnSlot and
 * SortColumnAfterRemoval. The width helpers move widths between the control's slot order and the
 * kind-indexed array.
 */
#include "View/FileListColumns.h"

#include <algorithm>

namespace hdx {

int UsedColumnSlots(const ColumnSetting& setting) {
  int n = 0;
  while (n < COLUMN_KIND_COUNT && setting.m_columns[static_cast<size_t>(n)] >= 0) ++n;
  return n;
}

int SlotOfKind(const ColumnSetting& setting, ColumnKind kind) {
  const int used = UsedColumnSlots(setting);
  for (int i = 0; i < used; ++i) {
    if (setting.m_columns[static_cast<size_t>(i)] == kind) return i;
  }
  return -1;
}

std::vector<PopupMenuEntry> BuildColumnMenu(const ColumnSetting& columns,
                                            const std::vector<ColumnSettingPtr>& sets) {
  std::vector<PopupMenuEntry> menu;
  const int s = static_cast<int>(sets.size());
  // With two sets, ids 1 and 2 pick a set, 3 is "カスタマイズ...", and kind k gets id 4 + k, the same
  // numbering InterpretColumnMenu decodes.
  for (int i = 0; i < s; ++i) menu.push_back({i + 1, sets[static_cast<size_t>(i)]->m_name, false, {}});
  menu.push_back({s + 1, L"カスタマイズ...", false, {}});
  menu.push_back({});
  for (int group = 0; group < COLUMN_GROUP_COUNT; ++group) {
    PopupMenuEntry sub{0, ColumnGroupLabels[group], false, {}};
    for (const ColumnDefinition& def : ColumnDefinitionTable) {
      if (def.m_group != group || !def.m_forItems) continue;
      const bool shown = SlotOfKind(columns, def.m_kind) >= 0;
      // The last field enables the entry; the shown name column cannot be unchecked, so its entry
      // is disabled.
      const bool greyed = def.m_kind == COL_NAME && shown;
      sub.submenu.push_back({s + 2 + def.m_kind, def.m_label, shown, {}, !greyed});
    }
    menu.push_back(std::move(sub));
  }
  return menu;
}

ColumnMenuChoice InterpretColumnMenu(int id, const ColumnSetting& columns, size_t setCount) {
  const int s = static_cast<int>(setCount);
  if (id <= 0) return {};
  if (id <= s) return {ColumnMenuChoice::kSet, id - 1};
  if (id == s + 1) return {ColumnMenuChoice::kCustomize, -1};
  const int kind = id - s - 2;
  if (!IsColumnKind(kind)) return {};
  const int slot = SlotOfKind(columns, kind);
  if (slot >= 0) {
    // The name column is never removed, matching its greyed menu entry.
    if (kind == COL_NAME) return {};
    return {ColumnMenuChoice::kRemove, kind};
  }
  return {ColumnMenuChoice::kAdd, kind};
}

bool RemoveColumnSlot(ColumnSetting& setting, int slot) {
  if (slot < 0 || slot >= UsedColumnSlots(setting)) return false;
  for (int i = slot; i + 1 < COLUMN_KIND_COUNT; ++i) {
    setting.m_columns[static_cast<size_t>(i)] = setting.m_columns[static_cast<size_t>(i + 1)];
  }
  setting.m_columns[COLUMN_KIND_COUNT - 1] = -1;
  // The slots have shifted, so the old per-slot order no longer fits them.
  setting.m_order.fill(-1);
  return true;
}

int AddColumnKind(ColumnSetting& setting, ColumnKind kind) {
  if (!IsColumnKind(kind) || SlotOfKind(setting, kind) >= 0) return -1;
  const int slot = UsedColumnSlots(setting);
  if (slot >= COLUMN_KIND_COUNT) return -1;
  setting.m_columns[static_cast<size_t>(slot)] = kind;
  setting.m_order[static_cast<size_t>(slot)] = slot;
  return slot;
}

int SortColumnAfterRemoval(int sortColumn, int removed) {
  if (sortColumn == removed) return -1;
  // Example: sort column 3 with slot 1 removed gives 2; sort column 0 with slot 2 removed stays 0.
  return sortColumn > removed ? sortColumn - 1 : sortColumn;
}

void ApplyColumnSet(ColumnSetting& setting, const ColumnSetting& set) {
  setting.m_columns = set.m_columns;
  setting.m_order = set.m_order;
  setting.m_widths = set.m_widths;
}

void StoreColumnWidths(ColumnSetting& setting, const std::vector<int>& slotWidths) {
  // Only slots that are both in use and measured are stored; extra widths are ignored.
  const int used = std::min<int>(UsedColumnSlots(setting), static_cast<int>(slotWidths.size()));
  for (int i = 0; i < used; ++i) {
    const int kind = setting.m_columns[static_cast<size_t>(i)];
    setting.m_widths[static_cast<size_t>(kind)] = slotWidths[static_cast<size_t>(i)];
  }
}

std::vector<int> LayoutWidths(const ColumnSetting& setting) {
  std::vector<int> widths;
  const int used = UsedColumnSlots(setting);
  for (int i = 0; i < used; ++i) {
    const int width = setting.m_widths[static_cast<size_t>(setting.m_columns[static_cast<size_t>(i)])];
    // Any negative stored width, such as -2, becomes -1.
    widths.push_back(width >= 0 ? width : -1);
  }
  return widths;
}

int AutoSizeColumnWidth(ColumnKind kind, long rows, const std::function<int(long row)>& textWidth) {
  if (rows <= 0) return 20;
  const int extra = kind == COL_NAME ? 24 : 8;
  int widest = 0;
  for (long r = 0; r < rows; ++r) widest = std::max(widest, textWidth(r));
  return widest + extra;
}

int FitNameColumnWidth(int setting, int widestName, int current) {
  if (setting >= 0) return setting;
  if (setting != -1 && setting != -2) return 0;
  int width = widestName < 0 ? 0 : widestName + 32;
  // Example: setting -2, widest name 150, current 250 gives max(182, 250) = 250; setting -1
  // without rows gives 0, and then 200.
  if (setting == -2) width = std::max(width, current);
  return width == 0 ? 200 : width;
}

int ThumbDisplaySize(unsigned percent) { return static_cast<int>(percent * 150u / 100u); }

}  // namespace hdx
