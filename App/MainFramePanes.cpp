/*
 * Builds each window the main frame hosts as a child of `parent` and gives it a fixed window name.
 * The file list pane also gets the catalog-sheet command and the print-setting command bound when
 * it is created. FileListQuickFind sends the frame's quick-find text on to that pane.
 */
#include "App/MainFramePanes.h"

#include <wx/panel.h>

#include "App/FrameCommandIds.h"
#include "View/CatalogPane.h"
#include "Print/FileListPrinting.h"
#include "View/FolderPane.h"
#include "View/HDXView.h"
#include "View/PropertyPanel.h"
#include "View/SearchResultPanel.h"

namespace hdx {

CFolderPane* CreateNavigatorPane(wxWindow* parent, HDXDoc* doc) {
  auto* pane = new CFolderPane(parent, doc);
  pane->SetName("navigator");
  return pane;
}

CCatalogPane* CreateCatalogTreePane(wxWindow* parent, HDXDoc* doc) {
  auto* pane = new CCatalogPane(parent, doc);
  pane->SetName("catalogtree");
  return pane;
}

HDXView* CreateFileListPane(wxWindow* parent, HDXDoc* doc) {
  auto* view = new HDXView(parent, doc);
  view->SetName("filelist");
  // The catalog-sheet command and the print binding are attached here, so every file list made
  // through this function has them.
  view->BindCatalogsheetCommand(ID_VIEW_CATALOGSHEET);
  // Closing a preview opens the print settings again.
  BindFileListPrinting(view, *doc, ID_FILE_PRINT_SETTING);
  return view;
}

CPropertyPanel* CreatePropertyPanel(wxWindow* parent, HDXDoc* doc) {
  auto* panel = new CPropertyPanel(parent, doc);
  panel->SetName("property");
  return panel;
}

CSearchResultPanel* CreateSearchResultPanel(wxWindow* parent) {
  auto* panel = new CSearchResultPanel(parent);
  panel->SetName("searchresult");
  return panel;
}

// A null file list returns false without searching, so a caller can use it before the pane exists.
bool FileListQuickFind(HDXView* fileList, const std::wstring& text) { return fileList && fileList->QuickFind(text); }

}  // namespace hdx
