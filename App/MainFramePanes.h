// The windows the main frame holds but does not build itself: the three
// splitter panes (navigator, catalog tree, file list) and the contents of
// the property and search-result panels. Each function makes its window as
// a child of `parent`; the frame talks to them only through private
// messages (a window that is a fqx::MessageTarget receives the frame's
// broadcasts) and through the commands it routes to them as wx command
// events, so a pane that does not handle a command leaves it disabled.
//
// The actions below are the few the frame asks of the file list by name.
// UI thread only.
#pragma once

#include <string>

class wxWindow;

namespace hdx {

wxWindow* CreateNavigatorPane(wxWindow* parent);
wxWindow* CreateCatalogTreePane(wxWindow* parent);
wxWindow* CreateFileListPane(wxWindow* parent);
wxWindow* CreatePropertyPanel(wxWindow* parent);
wxWindow* CreateSearchResultPanel(wxWindow* parent);

// The file list's quick find for `text`: true when it found a row.
bool FileListQuickFind(wxWindow* fileList, const std::wstring& text);

}  // namespace hdx
