// The file list's columns without the window: what the header menu offers
// and does to the column setting, the widths stored and applied, the sizes
// a divider double click and the name fit give, and the thumbnail size the
// scale bar asks for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Main/ColumnDefinitionTable.h"
#include "Main/ColumnSetting.h"
#include "Main/Prompter.h"

namespace hdx {

// The slots in use (the first ones, without gaps).
int UsedColumnSlots(const ColumnSetting& setting);
// The slot showing `kind`; -1 when it is not shown.
int SlotOfKind(const ColumnSetting& setting, ColumnKind kind);

// The header menu: the named sets (ids 1 to s), "カスタマイズ..." (s + 1), a
// separator and one submenu per group listing the kinds for items (id
// s + 2 + kind), shown kinds checked. The name's entry is greyed while the
// name column is shown.
std::vector<PopupMenuEntry> BuildColumnMenu(const ColumnSetting& columns,
                                            const std::vector<ColumnSettingPtr>& sets);

// What a chosen header menu id means.
struct ColumnMenuChoice {
  enum Kind { kNone, kSet, kCustomize, kRemove, kAdd } kind = kNone;
  int index = -1;  // the set's index, or the column kind
};
ColumnMenuChoice InterpretColumnMenu(int id, const ColumnSetting& columns, size_t setCount);

// Removes the column in `slot`: later slots move down one, the last becomes
// empty, and the order is forgotten (every entry -1; the window reads the
// control's order back). False for a slot not in use.
bool RemoveColumnSlot(ColumnSetting& setting, int slot);
// Puts `kind` into the first free slot, shown last. The slot, or -1 when
// none is free or the kind is shown already.
int AddColumnKind(ColumnSetting& setting, ColumnKind kind);
// Where the sort column goes when the column in `removed` goes: it follows
// its column; -1 when its own column went (sort by the first column again).
int SortColumnAfterRemoval(int sortColumn, int removed);

// Takes a named set's three arrays; the name stays.
void ApplyColumnSet(ColumnSetting& setting, const ColumnSetting& set);

// The width of each used slot into the width array, indexed by kind.
void StoreColumnWidths(ColumnSetting& setting, const std::vector<int>& slotWidths);
// The stored widths of the used slots, -1 where the width is automatic.
std::vector<int> LayoutWidths(const ColumnSetting& setting);

// The width a divider double click gives: the widest text plus 24 for the
// name, 8 for other kinds; 20 without rows. `textWidth` measures one row's
// text.
int AutoSizeColumnWidth(ColumnKind kind, long rows, const std::function<int(long row)>& textWidth);
// The width of the name column from the name's width setting: automatic
// (-1) or at-least-current (-2) take the widest name plus 32 (-2 not below
// `current`), 200 when that is still 0; other negative settings give 0.
// `widestName` is -1 without rows.
int FitNameColumnWidth(int setting, int widestName, int current);

// The thumbnail display size for a scale bar position: percent x 150 / 100.
int ThumbDisplaySize(unsigned percent);

}  // namespace hdx
