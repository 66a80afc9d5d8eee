// The search-result panel's list: row i shows hit i of the panel's current
// list, its texts made when the row is drawn (ColumnText for items,
// CatalogColumnText for catalogs, by the kind at each column position of
// the mode's column set), item rows coloured by kind. UI thread only.
#pragma once

#include "View/CustomListCtrl.h"

class CPanelFrame;

class CPanelListCtrl : public CCustomListCtrl {
 public:
  enum : int { IDC_LIST = 1156 };
  // `owner` outlives the list (it is the list's parent).
  CPanelListCtrl(wxWindow* parent, CPanelFrame* owner);

 protected:
  wxString OnGetItemText(long row, long column) const override;
  int OnGetItemImage(long row) const override;
  void GetItemColors(COLORREF* text, COLORREF* back, int row) const override;

 private:
  CPanelFrame* m_owner;
};
