// The catalog tree, the navigator, the property panel and the search-result
// panel on a scanned document, driven through the keys and clicks a user
// makes where the behaviour lies in them.
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Catalog/CatalogPropertyDlg.h"
#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "Search/NarrowSearchDlg.h"
#include "View/CatalogPane.h"
#include "View/FolderPane.h"
#include "View/PanelFrame.h"
#include "View/PanelListCtrl.h"
#include "View/PropertyPanel.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/CatalogWindows.h"
#include "ui/support/GuiTest.h"
#include "ui/support/XTestInput.h"

namespace {

using namespace hdx;
using hdxtest::ScriptedPrompter;

class TreesAndPanels : public testing::Test {
 protected:
  void SetUp() override {
    VantrelSys& sys = GetSys();
    if (sys.tempFilePath.empty() || sys.thumbTempFolder.empty()) sys.SetupTempFolder();
    sys.options = Options();
    m_previousPrompter = SetPrompter(&m_prompter);
    m_dir.Write("readme.txt", "hello");
    mkdir(m_dir.File("photos").c_str(), 0755);
    m_dir.Write("photos/a.txt", "a");
    for (const wchar_t* name : {L"Holiday", L"Backup"})
      ASSERT_NO_FATAL_FAILURE(guitest::AddScannedCatalog(m_doc, m_dir.path(), name));
    m_frame = new wxFrame(nullptr, wxID_ANY, "trees", wxPoint(0, 0), wxSize(900, 420));
    m_frame->CreateStatusBar(4);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_folders = new CFolderPane(m_frame, &m_doc);
    m_tree = new CCatalogPane(m_frame, &m_doc);
    m_panel = new CPropertyPanel(m_frame, &m_doc);
    sizer->Add(m_folders, 0, wxEXPAND);
    sizer->Add(m_tree, 0, wxEXPAND);
    sizer->Add(m_panel, 1, wxEXPAND);
    m_folders->SetMinSize(wxSize(200, -1));
    m_tree->SetMinSize(wxSize(200, -1));
    m_frame->SetSizer(sizer);
    guitest::ApplySettings({m_folders, m_tree, m_panel});
    guitest::ShowAndPaint(m_frame);
  }

  void TearDown() override { guitest::EndWindowCase(m_previousPrompter); }

  Catalog* Holiday() { return m_doc.m_catalogs[0].get(); }

  // The property panel short and narrow beside the trees, showing a
  // catalog: its rows run into columns past its right edge.
  CPropertyPanelWnd* ShowNarrowPropertyPanel() {
    m_panel->SetMinSize(wxSize(120, 80));
    m_frame->SetSize(560, 150);
    m_frame->Layout();
    guitest::Pump(5);
    CPropertyPanelWnd* wnd = m_panel->Window();
    wnd->SetCatalog(Holiday());
    guitest::Repaint(m_frame);
    return wnd;
  }

  // The colours of the pixels of `image` inside `rect`, counted by match.
  static int CountColour(const wxImage& image, const wxRect& rect, const wxColour& colour) {
    int count = 0;
    for (int y = std::max(0, rect.y); y < std::min(image.GetHeight(), rect.GetBottom() + 1); ++y)
      for (int x = std::max(0, rect.x); x < std::min(image.GetWidth(), rect.GetRight() + 1); ++x)
        if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
            image.GetBlue(x, y) == colour.Blue())
          ++count;
    return count;
  }

  hdxtest::TempDir m_dir;
  HDXDoc m_doc;
  ScriptedPrompter m_prompter;
  Prompter* m_previousPrompter = nullptr;
  wxFrame* m_frame = nullptr;
  CFolderPane* m_folders = nullptr;
  CCatalogPane* m_tree = nullptr;
  CPropertyPanel* m_panel = nullptr;
  wxUIActionSimulator m_user;
};

// The user renames a catalog in place (F2), clears the text and presses
// Enter: the edit is refused, and tree and catalog keep the name.
TEST_F(TreesAndPanels, AnInPlaceRenameToNothingKeepsTheName) {
  const wxTreeItemId item = m_tree->FindCatalogItem(Holiday()->m_id);
  ASSERT_TRUE(item.IsOk());
  m_tree->SelectItem(item);
  m_tree->SetFocus();
  m_frame->Raise();
  guitest::Pump(5);
  wxRect label;
  ASSERT_TRUE(m_tree->GetBoundingRect(item, label, true));
  m_user.MouseMove(m_tree->ClientToScreen(label.GetPosition() + wxPoint(4, label.height / 2)));
  guitest::Pump(3);
  m_user.Char(WXK_F2);
  guitest::Pump(5);
  wxTextCtrl* edit = m_tree->GetEditControl();
  ASSERT_NE(nullptr, edit);
  edit->SetFocus();
  guitest::Pump(3);
  m_user.Char('a', wxMOD_CONTROL);
  m_user.Char(WXK_BACK);
  guitest::Pump(3);
  EXPECT_TRUE(edit->GetValue().empty()) << edit->GetValue();
  m_user.Char(WXK_RETURN);
  guitest::Pump(10);
  EXPECT_EQ(nullptr, m_tree->GetEditControl());
  EXPECT_EQ(L"Holiday", Holiday()->m_name);
  EXPECT_EQ(L"Holiday", m_tree->GetItemText(m_tree->FindCatalogItem(Holiday()->m_id)).ToStdWstring());
  EXPECT_FALSE(m_doc.IsModified());
}

// A disk type changed in the property dialog changes the catalog's icon.
TEST_F(TreesAndPanels, ADiskTypeChangedInThePropertiesChangesTheIcon) {
  Holiday()->m_diskType = DISK_TYPE_HDD;
  m_tree->OnInitialUpdate();
  const int hardDisk = m_tree->GetItemImage(m_tree->FindCatalogItem(Holiday()->m_id));
  m_tree->SelectItem(m_tree->FindCatalogItem(Holiday()->m_id));
  guitest::OnNextModal<CCatalogPropertyDlg>(m_frame, [](CCatalogPropertyDlg& dialog) {
    guitest::Choose(&dialog, CCatalogPropertyDlg::IDC_DISK_TYPE, DISK_TYPE_DISC);
    guitest::Click(&dialog, wxID_OK);
  });
  m_tree->EditCatalogProperties();
  EXPECT_EQ(DISK_TYPE_DISC, Holiday()->m_diskType);
  const wxTreeItemId item = m_tree->FindCatalogItem(Holiday()->m_id);
  EXPECT_NE(hardDisk, m_tree->GetItemImage(item));
  EXPECT_EQ(hardDisk, m_tree->GetItemImage(m_tree->FindCatalogItem(m_doc.m_catalogs[1]->m_id)));
  EXPECT_EQ(m_tree->GetItemImage(item), m_tree->GetItemImage(item, wxTreeItemIcon_Selected));
}

// The expand buttons of items with children are drawn in the panes'
// colours, so they show on a dark ground.
TEST_F(TreesAndPanels, ExpandButtonsShowInThePanesColours) {
  Options& o = GetSys().options;
  o.ColorSet[COLOR_SET_BASE].back = MakeRgb(71, 71, 71);
  o.ColorSet[COLOR_SET_BASE].text = MakeRgb(255, 255, 255);
  o.ColorSet[COLOR_SET_TREE_LINE].text = MakeRgb(255, 0, 255);
  for (fqx::MessageTarget* pane : std::initializer_list<fqx::MessageTarget*>{m_folders, m_tree})
    pane->OnAppMessage(fqx::MessageId(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED), 0, 0);
  struct Tree {
    wxTreeCtrl* tree;
    wxTreeItemId item;  // one with children
  };
  m_doc.m_tagList = {L"旅行"};
  m_folders->OnInitialUpdate();
  m_folders->Collapse(m_folders->TagRoot());
  const Tree trees[] = {{m_tree, m_tree->FindCatalogItem(Holiday()->m_id)}, {m_folders, m_folders->TagRoot()}};
  for (const Tree& t : trees) {
    ASSERT_TRUE(t.item.IsOk());
    ASSERT_TRUE(t.tree->ItemHasChildren(t.item)) << t.tree->GetItemText(t.item);
    guitest::Repaint(t.tree);
    const wxImage shot = guitest::Grab(t.tree);
    wxRect label;
    ASSERT_TRUE(t.tree->GetBoundingRect(t.item, label, true));
    // Left of the label (and its icon) in the item's row: the button.
    const wxRect button(0, label.y, std::max(0, label.x - 16), label.height);
    EXPECT_GT(CountColour(shot, button, wxColour(255, 0, 255)), 8) << t.tree->GetItemText(t.item);
  }
}

// Beside the log panel the property panel is short and narrow: its rows
// run into columns past its right edge. A scroll bar shows, and dragging
// it to its end brings the last row into view.
TEST_F(TreesAndPanels, ThePropertyPanelScrollsToItsLastRow) {
  CPropertyPanelWnd* wnd = ShowNarrowPropertyPanel();
  ASSERT_FALSE(wnd->RowLayout().rows.empty());
  const PixelRect last = wnd->RowLayout().rows.back().value;
  ASSERT_GT(last.x + last.width, wnd->GetClientSize().x);  // cut off before scrolling
  wxScrollBar* bar = wnd->ScrollBar();
  ASSERT_TRUE(bar->IsShown());
  const wxRect barRect = bar->GetScreenRect();
  EXPECT_GT(barRect.height, 4);
  EXPECT_LE(barRect.GetBottom(), wnd->GetScreenRect().GetBottom());
  // No row lies under the bar.
  EXPECT_LE(last.y + last.height, bar->GetPosition().y);

  m_frame->Raise();
  guitest::Pump(3);
  const int y = barRect.y + barRect.height / 2;
  m_user.MouseMove(wxPoint(barRect.x + 3, y));
  guitest::Pump(3);
  m_user.MouseDown();
  guitest::Pump(2);
  for (int x = barRect.x + 3; x <= barRect.GetRight() + 40; x += 10) {
    m_user.MouseMove(wxPoint(x, y));
    guitest::Pump(1);
  }
  m_user.MouseUp();
  guitest::Pump(5);
  EXPECT_EQ(bar->GetRange() - bar->GetThumbSize(), wnd->ScrollPosition());
  EXPECT_LE(last.x + last.width - wnd->ScrollPosition(), wnd->GetClientSize().x);
  EXPECT_GE(last.x - wnd->ScrollPosition(), 0);
  guitest::Repaint(m_frame);
  guitest::SaveScreenshot(guitest::Grab(m_frame), "property-panel-scrolled");
}

// The wheel scrolls the panel sideways wherever it turns over it, the rows
// or the bar: down, right and Shift with down go on through the rows, and
// the opposite notch comes back; the bar shows where the rows stand.
TEST_F(TreesAndPanels, TheWheelScrollsThePropertyPanel) {
  guitest::XTestInput input;
  if (!input.IsOpen()) GTEST_SKIP() << "the display has no XTest";
  CPropertyPanelWnd* wnd = ShowNarrowPropertyPanel();
  wxScrollBar* bar = wnd->ScrollBar();
  ASSERT_TRUE(bar->IsShown());
  m_frame->Raise();
  guitest::Pump(3);
  const wxRect rows = wnd->GetScreenRect();
  const wxRect barRect = bar->GetScreenRect();
  const wxPoint overRows(rows.x + rows.width / 2, rows.y + 10);
  const wxPoint overBar(barRect.x + barRect.width / 2, barRect.y + barRect.height / 2);
  ASSERT_FALSE(barRect.Contains(overRows));

  using guitest::WheelNotch;
  struct Case {
    const char* what;
    wxPoint where;
    WheelNotch on, back;
    bool shift;
  };
  const Case cases[] = {
      {"vertical over the rows", overRows, WheelNotch::kDown, WheelNotch::kUp, false},
      {"vertical over the bar", overBar, WheelNotch::kDown, WheelNotch::kUp, false},
      {"Shift and vertical over the rows", overRows, WheelNotch::kDown, WheelNotch::kUp, true},
      {"horizontal over the rows", overRows, WheelNotch::kRight, WheelNotch::kLeft, false},
      {"horizontal over the bar", overBar, WheelNotch::kRight, WheelNotch::kLeft, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, wnd->ScrollPosition());
    input.Wheel(c.where, c.on, c.shift);
    ASSERT_TRUE(guitest::PumpUntil([&] { return wnd->ScrollPosition() > 0; })) << "the rows did not move on";
    EXPECT_EQ(wnd->ScrollPosition(), bar->GetThumbPosition());
    input.Wheel(c.where, c.back, c.shift);
    ASSERT_TRUE(guitest::PumpUntil([&] { return wnd->ScrollPosition() == 0; })) << "the rows did not come back";
    EXPECT_EQ(0, bar->GetThumbPosition());
  }

  // Notch by notch to the end, where the last row shows whole; the rows
  // stop there.
  const int end = bar->GetRange() - bar->GetThumbSize();
  ASSERT_GT(end, 0);
  for (int notch = 0; notch < 1000 && wnd->ScrollPosition() < end; ++notch) {
    const int before = wnd->ScrollPosition();
    input.Wheel(overRows, WheelNotch::kDown);
    ASSERT_TRUE(guitest::PumpUntil([&] { return wnd->ScrollPosition() != before; })) << "stuck at " << before;
  }
  EXPECT_EQ(end, wnd->ScrollPosition());
  EXPECT_EQ(end, bar->GetThumbPosition());
  const PixelRect last = wnd->RowLayout().rows.back().value;
  EXPECT_LE(last.x + last.width - wnd->ScrollPosition(), wnd->GetClientSize().x);
  guitest::Repaint(m_frame);
  guitest::SaveScreenshot(guitest::Grab(m_frame), "property-panel-wheeled");
}

}  // namespace
