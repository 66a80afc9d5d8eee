/*
 * Supplies the rows of a virtual list from its owning CPanelFrame's model each time they are
 * drawn. Cell texts follow the column kind the frame reports, images come from the panel's own
 * images or the system icon database, and text colours follow the item kind. For text, a row is
 * tried first as an item and then as a catalog; for images, a catalog is tried first.
 */
#include "View/PanelListCtrl.h"

#include <wx/window.h>

#include "Catalog/Catalog.h"
#include "Columns/ColumnText.h"
#include "Main/HDXSys.h"
#include "Main/Options.h"
#include "View/CreateThumbThread.h"
#include "View/PanelFrame.h"
#include "util/IconDB.h"

namespace {

// The panel's own images: 0 disc, 1 hard disk, 2 network, 3 removable,
// 4 file, 5 folder, 6 archive.
int CatalogImage(int diskType) {
  // Every other disk type, including unknown ones, shows disc image 0.
  switch (diskType) {
    case hdx::DISK_TYPE_HDD:
      return 1;
    case hdx::DISK_TYPE_NETWORK:
      return 2;
    case hdx::DISK_TYPE_REMOVABLE:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

CPanelListCtrl::CPanelListCtrl(wxWindow* parent, CPanelFrame* owner)
    : CCustomListCtrl(parent, IDC_LIST), m_owner(owner) {
  // At most one row can be selected, which ActivateSelectedHit relies on.
  SetSingleSelection(true);
}

wxString CPanelListCtrl::OnGetItemText(long row, long column) const {
  const hdx::SearchResultModel& model = m_owner->Model();
  const ColumnKind kind = m_owner->KindOfColumn(static_cast<int>(column));
  // Kinds below 0 mark a column outside the set. Those cells stay empty, as do rows that are
  // neither an item nor a catalog.
  if (kind < 0 || row < 0) return wxString();
  if (const hdx::CatalogItem* item = model.ItemAt(static_cast<size_t>(row))) return ColumnText(item, kind);
  if (const hdx::Catalog* catalog = model.CatalogAt(static_cast<size_t>(row))) return CatalogColumnText(catalog, kind);
  return wxString();
}

int CPanelListCtrl::OnGetItemImage(long row) const {
  const hdx::SearchResultModel& model = m_owner->Model();
  if (row < 0) return -1;
  if (const hdx::Catalog* catalog = model.CatalogAt(static_cast<size_t>(row))) return CatalogImage(catalog->m_diskType);
  const hdx::CatalogItem* item = model.ItemAt(static_cast<size_t>(row));
  if (!item) return -1;
  // With simple icons, folders get image 5, archives image 6 and every other item image 4 from the
  // panel's own images.
  if (GetSys().options.EnableSimpleIcon)
    return item->m_kind == hdx::ITEM_KIND_FOLDER ? 5 : item->m_kind == hdx::ITEM_KIND_ARCHIVE ? 6 : 4;
  CIconDB& icons = GetIconDB();
  // Folders show the system folder icon only once it could be prepared, and no image otherwise;
  // files use the icon for their name's extension.
  if (item->m_kind == hdx::ITEM_KIND_FOLDER) return icons.PrepareFolderIcon() ? icons.GetSmallFolderIndex() : -1;
  return icons.GetIconIndex(hdx::IconExtensionOf(item->GetName()));
}

void CPanelListCtrl::GetItemColors(COLORREF* text, COLORREF*, int row) const {
  const hdx::CatalogItem* item = row >= 0 ? m_owner->Model().ItemAt(static_cast<size_t>(row)) : nullptr;
  // Catalog rows and items of other kinds keep the colours passed in, and the background is never
  // changed here.
  if (!item) return;
  const ColorSet& colors = GetSys().options.ColorSet;
  switch (item->m_kind) {
    case hdx::ITEM_KIND_FILE:
      *text = colors[COLOR_SET_LIST_FILE].text;
      break;
    case hdx::ITEM_KIND_FOLDER:
      *text = colors[COLOR_SET_LIST_FOLDER].text;
      break;
    case hdx::ITEM_KIND_ARCHIVE:
      *text = colors[COLOR_SET_LIST_ARC].text;
      break;
    default:
      break;
  }
}
