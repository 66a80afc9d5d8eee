/*
 * Builds the begin dialog and keeps its list box and the work's input paths in step. Drops and the
 * Delete key both go through the dialog's own methods, which change the vector and the list
 * together. The list is created sorted, so its rows need not follow the order of the input paths.
 * Removal therefore finds the path by its text rather than by its row.
 */
#include "Compare/CompareFilesBeginDlg.h"

#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// Each dropped name is passed on as a wide string. Returning true accepts the drop even when every
// path was empty or already present.
class PathDropTarget : public wxFileDropTarget {
 public:
  explicit PathDropTarget(CCompareFilesBeginDlg& dialog) : m_dialog(dialog) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    std::vector<std::wstring> paths;
    for (const wxString& name : names) paths.push_back(name.ToStdWstring());
    m_dialog.AddDroppedPaths(paths);
    return true;
  }

 private:
  CCompareFilesBeginDlg& m_dialog;
};

}  // namespace

CCompareFilesBeginDlg::CCompareFilesBeginDlg(wxWindow* parent, hdx::CompareFileWorkPtr work)
    : DialogBase(parent, L"ファイル比較", true), m_work(std::move(work)) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(this, wxID_ANY, L"↓にドラッグ＆ドロップしてください"), 0, wxBOTTOM, 4);
  m_list = new wxListBox(this, IDC_PATH_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                         wxLB_SINGLE | wxLB_SORT | wxLB_HSCROLL);
  left->Add(m_list, 1, wxEXPAND);
  row->Add(left, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  auto* ok = new wxButton(this, wxID_OK, L"OK");
  ok->SetDefault();
  buttons->Add(ok, 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, L"キャンセル"));
  row->Add(buttons, 0, wxLEFT, 8);
  Content()->Add(row, 1, wxEXPAND);
  // Shows any input paths the work already holds, in the list's sorted order.
  for (const std::wstring& path : m_work->m_inputPaths) m_list->Append(path);

  m_layout.AddControl(IDC_PATH_LIST, fqx::kLayoutStretchRight | fqx::kLayoutStretchDown);
  m_layout.AddControl(wxID_OK, fqx::kLayoutMoveRight);
  m_layout.AddControl(wxID_CANCEL, fqx::kLayoutMoveRight);
  FinishLayout(wxSize(260, 140));

  m_dropTarget = new PathDropTarget(*this);
  m_list->SetDropTarget(m_dropTarget);
  // Delete removes the selected path. Any other key is skipped, so the list box still handles it
  // for navigation.
  m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_DELETE)
      RemoveSelectedPath();
    else
      event.Skip();
  });
}

void CCompareFilesBeginDlg::AddDroppedPaths(const std::vector<std::wstring>& paths) {
  std::vector<std::wstring>& inputs = m_work->m_inputPaths;
  for (const std::wstring& path : paths) {
    // The check is made against the vector as it grows, so a path given twice in one drop is added
    // once.
    if (path.empty() || std::find(inputs.begin(), inputs.end(), path) != inputs.end()) continue;
    inputs.push_back(path);
    m_list->Append(path);
  }
}

void CCompareFilesBeginDlg::RemoveSelectedPath() {
  const int selected = m_list->GetSelection();
  if (selected == wxNOT_FOUND) return;
  const std::wstring path = m_list->GetString(selected).ToStdWstring();
  std::vector<std::wstring>& inputs = m_work->m_inputPaths;
  if (auto it = std::find(inputs.begin(), inputs.end(), path); it != inputs.end()) inputs.erase(it);
  m_list->Delete(selected);
  const int count = static_cast<int>(m_list->GetCount());
  // For example, deleting row 2 of 3 leaves a count of 2, and min(2, 1) selects row 1, the new
  // last row. An emptied list selects nothing.
  if (count > 0) m_list->SetSelection(std::min(selected, count - 1));
}
