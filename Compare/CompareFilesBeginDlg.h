// The first dialog of the file comparison: collects the files and folders
// to compare, dropped onto its sorted list, into the work's input paths.
// Delete removes the selected path. OK ends it whether or not paths were
// given. When it grows, the list grows with it and the buttons keep their
// distance to the right edge. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "Compare/CompareFileWork.h"
#include "ui/DialogBase.h"

class wxFileDropTarget;
class wxListBox;

class CCompareFilesBeginDlg : public DialogBase {
 public:
  enum : int { IDD = 318, IDC_PATH_LIST = 1297 };

  CCompareFilesBeginDlg(wxWindow* parent, hdx::CompareFileWorkPtr work);

  // What a drop does: each path not yet among the input paths (compared
  // exactly, with case) is appended to them and shown.
  void AddDroppedPaths(const std::vector<std::wstring>& paths);
  // What Delete does: the selected path goes from the list and the input
  // paths; the entry now at its place, else the last one, is selected.
  void RemoveSelectedPath();

  wxListBox* PathList() const { return m_list; }
  // The list's drop target, owned by the list.
  wxFileDropTarget* DropTarget() const { return m_dropTarget; }

 private:
  hdx::CompareFileWorkPtr m_work;
  wxListBox* m_list = nullptr;
  wxFileDropTarget* m_dropTarget = nullptr;
};
