/*
 * Builds the main window holding one tree control whose empty root is hidden, so its children show
 * as top-level items.
 */
#include "Main/MainFrame.h"

#include <wx/treectrl.h>

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, "Harrowdex", wxDefaultPosition, wxSize(1000, 700)) {
  m_tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
  m_tree->AddRoot(wxString());
}
