// The catalog sheet's rules without the window: its ten columns, their
// order, the operations menu with the message each command shows, and the
// erasing of catalog values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Main/Prompter.h"

namespace hdx {

constexpr int kCatalogsheetColumns = 10;
// "Name", "Time", "Capacity", "Free Space", "Category", "Root",
// "Volume Name", "Volume SN", "Comment", "Tag".
extern const wchar_t* const kCatalogsheetHeaders[kCatalogsheetColumns];

// A row's texts; a value whose presence bit is clear shows empty.
std::array<std::wstring, kCatalogsheetColumns> CatalogsheetRowTexts(const Catalog& catalog,
                                                                     const std::wstring& categoryPath);

// Compares two rows by a column, ascending: texts by UTF-16 units (the
// category column by its path), the time as a FILETIME, sizes and the
// serial number as unsigned numbers. <0, 0 or >0, a strict weak order.
int CompareCatalogsheetRows(int column, const Catalog& a, const std::wstring& pathA, const Catalog& b,
                            const std::wstring& pathB);

// The commands of the operations menu.
enum CatalogsheetCommand : int {
  kSheetSelectAll = 1,
  kSheetSelectNone = 2,
  kSheetSetCategory = 3,
  kSheetResetCategory = 4,
  kSheetRename = 5,
  kSheetTouchTime = 6,
  kSheetSetTags = 7,
  kSheetEraseItemSize = 8,
  kSheetEraseItemAll = 17,
  kSheetEraseTime = 18,
  kSheetEraseAll = 26,
  kSheetDelete = 27,
};

// The menu in display order; the two category entries are off without a
// selection.
std::vector<PopupMenuEntry> CatalogsheetMenu(bool anySelected);

// Commands 8 to 26: the presence bits they erase from catalogs (18 to 26)
// or items (8 to 17); 0 for others.
uint32_t CatalogsheetEraseMask(int command);
// Whether the command asks "この情報を消去すると…" first (21, 22, 23, 26).
bool CatalogsheetEraseAsks(int command);
// The message shown after a command, empty for none.
std::wstring CatalogsheetMessage(int command);

// Erases catalog values by mask (CATALOG_PROP_* bits): the values are
// emptied or zeroed and their presence bits cleared.
void EraseCatalogValues(Catalog& catalog, uint32_t mask);

}  // namespace hdx
