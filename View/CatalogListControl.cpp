/*
 * Fills and sorts the catalog list control. Column widths come from the list's client width. Each
 * row's item data is set to the catalog id. Sorting passes a stack context through wxWidgets'
 * SortItems to CompareCatalogListRows, which compares rows by those ids.
 */
#include "View/CatalogListControl.h"

#include <wx/string.h>

#include "Catalog/Catalog.h"
#include "View/CustomListCtrl.h"

namespace {

// This lives on SortCatalogList's stack and is handed to the comparator as a wxIntPtr, so it is
// valid only during the SortItems call.
struct SortContext {
  int column;
  const hdx::CatalogListSortRecord* record;
};

// `a` and `b` are the rows' item data, meaning the catalog ids set by InsertCatalogListRow.
int CompareRows(wxUIntPtr a, wxUIntPtr b, wxIntPtr context) {
  const auto* c = reinterpret_cast<const SortContext*>(context);
  return hdx::CompareCatalogListRows(c->column, static_cast<uint32_t>(a), static_cast<uint32_t>(b), *c->record);
}

}  // namespace

void AppendCatalogListColumns(CCustomListCtrl& list) {
  // Columns in tenths of the list's width.
  const int w = list.GetClientSize().GetWidth() * 10 / 100;
  const struct {
    const wchar_t* header;
    int units;
    ColumnAlign align;
  } columns[] = {
      {L"Name", 5, ColumnAlign::Left},      {L"Time", 2, ColumnAlign::Left},         {L"Capacity", 2, ColumnAlign::Right},
      {L"Category", 1, ColumnAlign::Left},  {L"Root", 2, ColumnAlign::Left},         {L"Volume label", 1, ColumnAlign::Left},
      {L"Volume SN", 1, ColumnAlign::Left}, {L"Comment", 2, ColumnAlign::Left},
  };
  for (const auto& c : columns) list.AppendColumn(c.header, c.align, c.units * w);
}

int InsertCatalogListRow(int row, const hdx::Catalog& catalog, const hdx::CatalogCategory* category,
                         CCustomListCtrl& list) {
  const auto texts = hdx::CatalogListRowTexts(catalog, category);
  const long at = list.InsertItem(row, texts[0]);
  // A failed insert returns -1 before any other column or item data is set.
  if (at < 0) return -1;
  for (int column = 1; column < hdx::kCatalogListColumns; ++column) list.SetItemText(at, column, texts[column]);
  list.SetItemData(at, catalog.m_id);
  return static_cast<int>(at);
}

void SortCatalogList(CCustomListCtrl& list, int column, const hdx::CatalogListSortRecord& record) {
  SortContext context{column, &record};
  // The context's address is passed through SortItems and read back in CompareRows.
  list.SortItems(&CompareRows, reinterpret_cast<wxIntPtr>(&context));
}
