#include "App/MainFramePanes.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "View/CustomListCtrl.h"

namespace hdx {

namespace {

// Stands where a pane is not built yet: an empty panel naming it.
wxWindow* Placeholder(wxWindow* parent, const wxString& name) {
  auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  panel->SetName(name);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(panel, wxID_ANY, wxString()), 0, wxALL, 4);
  panel->SetSizer(sizer);
  return panel;
}

}  // namespace

wxWindow* CreateNavigatorPane(wxWindow* parent) { return Placeholder(parent, "navigator"); }

wxWindow* CreateCatalogTreePane(wxWindow* parent) {
  auto* tree = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxBORDER_NONE);
  tree->AddRoot(wxString());
  tree->SetName("catalogtree");
  return tree;
}

wxWindow* CreateFileListPane(wxWindow* parent) {
  auto* list = new CCustomListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  list->SetName("filelist");
  return list;
}

wxWindow* CreatePropertyPanel(wxWindow* parent) { return Placeholder(parent, "property"); }

wxWindow* CreateSearchResultPanel(wxWindow* parent) { return Placeholder(parent, "searchresult"); }

bool FileListQuickFind(wxWindow*, const std::wstring&) { return false; }

}  // namespace hdx
