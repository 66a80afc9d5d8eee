#include "App/MainFrame.h"

#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "Main/Options.h"
#include "View/CustomListCtrl.h"
#include "View/FlatSplitterWnd.h"
#include "ui/WxColours.h"
#include "util/FontConvert.h"
#include "util/IconDB.h"

namespace {

constexpr int kTreeWidth = 240;
constexpr int kPaneMinimum = 20;
constexpr int kListMinimumRowHeight = 16;

}  // namespace

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, "Harrowdex", wxDefaultPosition, wxSize(1000, 700)) {
  m_splitter = new CFlatSplitterWnd(this, 1, 2);
  m_tree = new wxTreeCtrl(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxBORDER_NONE);
  m_tree->AddRoot(wxString());
  m_list = new CCustomListCtrl(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  CIconDB& icons = GetIconDB();
  icons.AttachSystemImageLists();
  m_list->SetImageList(icons.GetSmallImageList());
  m_tree->SetImageList(icons.GetSmallImageList());
  m_splitter->SetColumnInfo(0, kTreeWidth, kPaneMinimum);
  m_splitter->SetPane(0, 0, m_tree);
  m_splitter->SetPane(0, 1, m_list);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_splitter, 1, wxEXPAND);
  SetSizer(sizer);
}

void CMainFrame::ApplySettings(const Options& options) {
  const ColorSet& colors = options.ColorSet;
  m_splitter->SetFlatColors(options.SplitBarColorDefault == 0, colors[COLOR_SET_SPLITBAR_LEFT_TOP].back,
                            colors[COLOR_SET_SPLITBAR_RIGHT_BOTTOM].back, colors[COLOR_SET_SPLITBAR].back);
  m_splitter->RecalcLayout();

  m_list->SetOddColors(colors[COLOR_SET_LIST_ODD].text, colors[COLOR_SET_LIST_ODD].back);
  m_list->SetEvenColors(colors[COLOR_SET_LIST_EVEN].text, colors[COLOR_SET_LIST_EVEN].back);
  m_list->SetSelectedColors(colors[COLOR_SET_LIST_SELECT].text, colors[COLOR_SET_LIST_SELECT].back);
  m_list->SetMinRowHeight(kListMinimumRowHeight);
  m_list->SetExtraRowSpacing(options.LINE_HEIGHT);
  m_list->SetFont(FontFromLogFont(options.FontFileListPane));
  m_list->RemeasureItems();
  m_list->SetBackgroundColour(ToWxColour(colors[COLOR_SET_BASE].back));
  m_tree->SetFont(FontFromLogFont(options.FontCatalogPane));
  m_tree->SetBackgroundColour(ToWxColour(colors[COLOR_SET_BASE].back));
  m_tree->SetForegroundColour(ToWxColour(colors[COLOR_SET_BASE].text));
}
