// The catalog list of the export and duplicate dialogs on the report list:
// one stored row per catalog, its item data the catalog id, ordered by the
// catalog list's sort orders.
#pragma once

#include "Catalog/CatalogListRows.h"

class CCustomListCtrl;

// The list's eight columns (Name to Comment), sized in tenths of its width.
void AppendCatalogListColumns(CCustomListCtrl& list);

// Inserts the row of `catalog` at `row` (the texts of CatalogListRowTexts)
// and returns the row's index. The caller sets the column headers.
int InsertCatalogListRow(int row, const hdx::Catalog& catalog, const hdx::CatalogCategory* category,
                         CCustomListCtrl& list);

// Orders the list's rows by one of its columns (0 to 7).
void SortCatalogList(CCustomListCtrl& list, int column, const hdx::CatalogListSortRecord& record);
