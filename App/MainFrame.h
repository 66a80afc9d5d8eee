// The main window: for now the flat splitter with the catalog tree on the
// left and the file list on the right. Bars, panes and commands come with
// their own work.
#pragma once

#include <wx/frame.h>

class CCustomListCtrl;
class CFlatSplitterWnd;
class wxTreeCtrl;
struct Options;

class CMainFrame : public wxFrame {
 public:
  CMainFrame();

  // What WM_APP_SETTINGS_CHANGED brings: the splitter's flat colours, the
  // file list's row colours, height and font, the tree's font, and the
  // BASE colours behind both; then the layout is made again.
  void ApplySettings(const Options& options);

  CFlatSplitterWnd* Splitter() const { return m_splitter; }
  wxTreeCtrl* CatalogTree() const { return m_tree; }
  CCustomListCtrl* FileList() const { return m_list; }

 private:
  CFlatSplitterWnd* m_splitter = nullptr;
  wxTreeCtrl* m_tree = nullptr;
  CCustomListCtrl* m_list = nullptr;
};
