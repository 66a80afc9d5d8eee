// The catalog tree: the catalogs the navigator chose at the top level and,
// below each, its folders and archives, filled when a folder is first
// expanded or when the file list enters a folder deep inside. A selection is
// announced 20 ms after it settles: the system's current catalog and folder,
// then the file list (UPDATE_HINT_SEL_CATALOG), then the property panel
// (DOCUMENT_EVENT_FOLDER_SELECTED). Catalogs are renamed in place and
// deleted here, and re-scanned through the runner the application installs
// (without one that command is off); their property dialog comes later, so
// that command is present but off.
//
// Each tree item carries one value (CatalogTreeModel.h). UI thread only.
#pragma once

#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <functional>

#include "Catalog/HDXDoc.h"
#include "View/CatalogTreeModel.h"
#include "libfqx/thread/fqx_message_target.h"

enum CatalogPaneCommand : int {
  ID_CATALOG_PROPERTIES = 32795,
  ID_CATALOG_DELETE = 32797,
  ID_CATALOG_UPDATE = 32849,
};

class CCatalogPane : public wxTreeCtrl, public hdx::DocumentView, public fqx::MessageTarget {
 public:
  // Adds itself to the document's views; `doc` must outlive the pane.
  CCatalogPane(wxWindow* parent, HDXDoc* doc);
  ~CCatalogPane() override;

  void SetFocusPaneSink(std::function<void(int pane, int lParam)> sink) { m_focusPane = std::move(sink); }
  // Re-scans a catalog from its volume (the make-catalog controller).
  void SetRescanRunner(std::function<void(const hdx::CatalogPtr&)> runner) { m_rescan = std::move(runner); }

  void OnInitialUpdate();
  void OnUpdate(hdx::DocumentView* sender, int hint, const void* payload) override;
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  void ShowCatalogs(const std::vector<hdx::Catalog*>& catalogs);
  wxTreeItemId InsertCatalogItem(hdx::Catalog* catalog);
  void FillFolderItem(const wxTreeItemId& item, hdx::CatalogFolder* folder);
  wxTreeItemId FindCatalogItem(uint32_t catalogId);
  wxTreeItemId DrillTreeItem(uint32_t catalogId, uint32_t itemId);
  wxTreeItemId FindTreeItemById(const wxTreeItemId& start, uint32_t id);
  void GetItemIds(const wxTreeItemId& item, uint32_t* catalogId, uint32_t* folderId) const;
  uint32_t ItemValue(const wxTreeItemId& item) const;

  // The commands, on the selected item.
  void DeleteCatalog();
  void RescanCatalog();
  // The catalog property dialog; after OK the change is announced.
  void EditCatalogProperties();
  void RenameCatalog(const wxTreeItemId& item, const std::wstring& name);
  void ShowContextMenu();

  // For tests: announces a pending selection now if it is due.
  void FlushSelection();

 protected:
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;

 private:
  void OnSelChanged(wxTreeEvent& e);
  void OnExpanding(wxTreeEvent& e);
  void OnTimer();
  void Announce(uint32_t catalogId, uint32_t folderId);
  void ApplySettings();
  void BuildImages();
  void ShowFiltered(const hdx::CatalogFilter& filter);
  void SortTopLevel();
  int ImageOfCatalog(const hdx::Catalog& catalog) const;
  void SelectQuietly(const wxTreeItemId& item);

  HDXDoc* m_doc;
  wxImageList m_images{16, 16, true};
  bool m_initialized = false;
  bool m_notify = true;
  hdx::SelectionDebounce m_debounce;
  wxTimer m_timer;
  std::function<void(int, int)> m_focusPane;
  std::function<void(const hdx::CatalogPtr&)> m_rescan;
};
