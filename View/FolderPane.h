// The navigator: four roots (all catalogs with their count, the category
// tree, the tags with their count, the saved queries nested by parent).
// Selecting in it decides what the catalog tree shows, or runs a saved
// query; its menus make, rename and delete categories and saved queries.
// Saved queries are written and edited in the query dialog; running one is
// handed to the runner the application installs.
//
// Category items carry MakeTreeValue(TREE_VALUE_CATEGORY, id); saved
// queries their id. UI thread only.
#pragma once

#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include <functional>

#include "Catalog/HDXDoc.h"
#include "DB/HDXQueryItems.h"
#include "libfqx/thread/fqx_message_target.h"

enum FolderPaneCommand : int {
  ID_CATEGORY_NEW = 32777,
  ID_CATEGORY_DELETE = 32778,
  ID_CATEGORY_RENAME = 32779,
  ID_QUERY_NEW = 32884,
  ID_QUERY_DELETE = 32885,
  ID_QUERY_RENAME = 32886,
  ID_QUERY_EDIT = 32888,
};

class CFolderPane : public wxTreeCtrl, public hdx::DocumentView, public fqx::MessageTarget {
 public:
  // Adds itself to the document's views; `doc` must outlive the pane.
  CFolderPane(wxWindow* parent, HDXDoc* doc);
  ~CFolderPane() override;

  void SetFocusPaneSink(std::function<void(int pane, int lParam)> sink) { m_focusPane = std::move(sink); }
  // Runs a saved query (the query search dialog); none: selecting one only
  // logs it.
  void SetQueryRunner(std::function<void(const QueryItem&)> runner) { m_runQuery = std::move(runner); }

  void OnInitialUpdate();
  void OnUpdate(hdx::DocumentView* sender, int hint, const void* payload) override;
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  void UpdateCatalogCount();
  void FillCategories();
  void FillTags();
  void FillQueries();
  wxTreeItemId FindItemByValue(const wxTreeItemId& start, uint32_t value);

  wxTreeItemId AllCatalogsRoot() const { return m_allRoot; }
  wxTreeItemId CategoryRoot() const { return m_categoryRoot; }
  wxTreeItemId TagRoot() const { return m_tagRoot; }
  wxTreeItemId QueryRoot() const { return m_queryRoot; }
  uint32_t ItemValue(const wxTreeItemId& item) const;

  // The commands, on the selected item.
  void RunCommand(int id);
  void ShowContextMenu();

 protected:
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;

 private:
  void OnSelChanged(wxTreeEvent& e);
  wxTreeItemId TopOf(wxTreeItemId item) const;
  void AddCategories(const wxTreeItemId& parent, const hdx::CatalogCategory& category);
  void NewCategory();
  void RenameCategory();
  void DeleteCategory();
  void DeleteQuery();
  void RenameQuery();
  void NewQuery();
  void EditQuery();
  void ApplySettings();

  HDXDoc* m_doc;
  wxImageList m_images{16, 16, true};
  wxTreeItemId m_allRoot, m_categoryRoot, m_tagRoot, m_queryRoot;
  std::function<void(int, int)> m_focusPane;
  std::function<void(const QueryItem&)> m_runQuery;
};
