#include "View/CatalogListControl.h"

#include <wx/string.h>

#include "Catalog/Catalog.h"
#include "View/CustomListCtrl.h"

namespace {

struct SortContext {
  int column;
  const hdx::CatalogListSortRecord* record;
};

int CompareRows(wxUIntPtr a, wxUIntPtr b, wxIntPtr context) {
  const auto* c = reinterpret_cast<const SortContext*>(context);
  return hdx::CompareCatalogListRows(c->column, static_cast<uint32_t>(a), static_cast<uint32_t>(b), *c->record);
}

}  // namespace

int InsertCatalogListRow(int row, const hdx::Catalog& catalog, const hdx::CatalogCategory* category,
                         CCustomListCtrl& list) {
  const auto texts = hdx::CatalogListRowTexts(catalog, category);
  const long at = list.InsertItem(row, texts[0]);
  if (at < 0) return -1;
  for (int column = 1; column < hdx::kCatalogListColumns; ++column) list.SetItemText(at, column, texts[column]);
  list.SetItemData(at, catalog.m_id);
  return static_cast<int>(at);
}

void SortCatalogList(CCustomListCtrl& list, int column, const hdx::CatalogListSortRecord& record) {
  SortContext context{column, &record};
  list.SortItems(&CompareRows, reinterpret_cast<wxIntPtr>(&context));
}
