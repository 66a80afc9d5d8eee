// The comparison's result dialog: the compared files as a tree (folders
// and files, every folder open) or as a list of files sortable by name,
// folder and result, in one place; the catalog items the selected file
// matched; a filter of found or not found files for "検索", "次を検索" and
// the copy of their paths to the clipboard; the summary of the counts.
// Changes nothing in the work but its own display lists. UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "Compare/CompareFileWork.h"
#include "ui/DialogBase.h"

class wxChoice;
class wxImageList;
class wxRadioButton;
class wxStaticText;
class wxTreeCtrl;
class wxTreeItemId;
class CCustomListCtrl;

class CCompareFilesResultDlg : public DialogBase {
 public:
  enum : int {
    IDD = 320,
    IDC_TREE_MODE = 1112,
    IDC_LIST_MODE = 1113,
    IDC_SEARCH = 1121,
    IDC_TREE = 1301,
    IDC_MATCHES = 1303,
    IDC_SUMMARY = 1304,
    IDC_FILES = 1305,
    IDC_SEARCH_NEXT = 1306,
    IDC_FILTER = 1307,
    IDC_CLIPBOARD = 1308,
    IDC_VIEW_PLACE = 1309,  // the panel the tree and the file list share
  };

  CCompareFilesResultDlg(wxWindow* parent, hdx::CompareFileWorkPtr work);
  ~CCompareFilesResultDlg() override;

  // What the buttons and radios do.
  void ShowTree();
  void ShowList();
  void Search();
  void SearchNext();
  void CopyToClipboard();
  // A click on a header of the file list.
  void SortByColumn(int column);

  bool InListMode() const { return m_listMode; }
  wxTreeCtrl* Tree() const;
  CCustomListCtrl* FileList() const;
  CCustomListCtrl* MatchList() const;
  // The file-list row's node; null out of range.
  hdx::CompareFileNode* FileAt(long row) const;
  // The node of a tree item; null for none or the hidden root.
  hdx::CompareFileNode* NodeOf(const wxTreeItemId& item) const;

 private:
  class FileListCtrl;
  class MatchListCtrl;
  class CompareTree;

  void FillTree();
  void RebuildList();
  void ShowMatches(hdx::CompareFileNode* node);
  int Filter() const;
  // The tree item after `item` in depth-first order; invalid at the end.
  wxTreeItemId NextInTree(const wxTreeItemId& item) const;
  // The first item from `item` on (itself included) the filter takes.
  wxTreeItemId FindInTree(wxTreeItemId item) const;
  // The first row from `row` on the filter takes, selected; false for none.
  bool FindInList(long row);
  void SelectInTree(const wxTreeItemId& item);
  void NotFound();

  hdx::CompareFileWorkPtr m_work;
  std::unique_ptr<wxImageList> m_treeImages;
  std::unique_ptr<wxImageList> m_listImages;
  std::unique_ptr<wxImageList> m_matchImages;  // the simple icons; else the icon cache's list
  std::vector<hdx::CompareFileNodePtr> m_files;
  bool m_filesFilled = false;
  int m_sortColumn = 0;
  bool m_ascending = true;
  bool m_rebuilding = false;
  bool m_listMode = false;
  wxStaticText* m_summary = nullptr;
  wxRadioButton* m_treeRadio = nullptr;
  wxRadioButton* m_listRadio = nullptr;
  wxChoice* m_filter = nullptr;
  CompareTree* m_tree = nullptr;
  FileListCtrl* m_fileList = nullptr;
  MatchListCtrl* m_matchList = nullptr;
};
