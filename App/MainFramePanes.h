// The windows the main frame holds but does not build itself: the three
// splitter panes (navigator, catalog tree, file list) and the contents of
// the property and search-result panels. Each function makes its window as
// a child of `parent` on the document `doc`, which must outlive it; the
// frame talks to them through private messages (a window that is a
// fqx::MessageTarget receives the frame's broadcasts), through the sinks
// the panes expose and through the few actions below.
// UI thread only.
#pragma once

#include <string>

class CCatalogPane;
class CFolderPane;
class CPropertyPanel;
class CSearchResultPanel;
class HDXDoc;
class HDXView;
class wxWindow;

namespace hdx {

CFolderPane* CreateNavigatorPane(wxWindow* parent, HDXDoc* doc);
CCatalogPane* CreateCatalogTreePane(wxWindow* parent, HDXDoc* doc);
HDXView* CreateFileListPane(wxWindow* parent, HDXDoc* doc);
CPropertyPanel* CreatePropertyPanel(wxWindow* parent, HDXDoc* doc);
CSearchResultPanel* CreateSearchResultPanel(wxWindow* parent);

// The file list's quick find for `text`: true when it found a row.
bool FileListQuickFind(HDXView* fileList, const std::wstring& text);

}  // namespace hdx
