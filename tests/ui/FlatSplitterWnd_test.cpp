/*
 * Builds a one-row, two-column flat splitter in a 600 x 400 frame and checks its default sizes,
 * where the panes are placed, bar hit-testing and dragging, the drag lock and layout freeze, and
 * the colours of bars and borders. Each test gets a fresh frame from SetUp, which lays the
 * splitter out and paints it before the client size is recorded. The expected rectangles come from
 * that client size: a 1-pixel border, a 200-pixel first column, then a 9-pixel bar.
 */
#include "View/FlatSplitterWnd.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include "ui/WxColours.h"
#include "ui/support/GuiTest.h"

namespace {

class FlatSplitterTest : public testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "splitter", wxDefaultPosition, wxSize(600, 400));
    m_splitter = new CFlatSplitterWnd(m_frame, 1, 2);
    m_left = new wxPanel(m_splitter);
    m_right = new wxPanel(m_splitter);
    m_splitter->SetColumnInfo(0, 200, 20);
    m_splitter->SetPane(0, 0, m_left);
    m_splitter->SetPane(0, 1, m_right);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    // The window must be shown and painted before the client size is read, or the layout the tests
    // compare against may not have run yet.
    guitest::ShowAndPaint(m_frame);
    m_client = m_splitter->GetClientSize();
  }
  void TearDown() override {
    // wxWidgets destroys top-level windows later, at idle time, so the event loop is pumped to let
    // the frame and its children go before the next test.
    m_frame->Destroy();
    guitest::Pump(2);
  }
  // Sends the event straight through the splitter's handler, so the handlers run at once, without
  // real mouse input or a running event loop.
  void Mouse(wxEventType type, int x, int y, bool leftDown) {
    wxMouseEvent event(type);
    event.SetEventObject(m_splitter);
    event.SetPosition(wxPoint(x, y));
    event.SetLeftDown(leftDown);
    m_splitter->GetEventHandler()->ProcessEvent(event);
  }
  // Presses, moves through the midpoint, moves to the target and releases, all at y = 50, which is
  // inside the panes' height.
  void Drag(int fromX, int toX) {
    Mouse(wxEVT_LEFT_DOWN, fromX, 50, true);
    Mouse(wxEVT_MOTION, (fromX + toX) / 2, 50, true);
    Mouse(wxEVT_MOTION, toX, 50, true);
    Mouse(wxEVT_LEFT_UP, toX, 50, false);
  }
  COLORREF PixelAt(const wxImage& image, int x, int y) {
    return MakeRgb(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }

  wxFrame* m_frame = nullptr;
  CFlatSplitterWnd* m_splitter = nullptr;
  wxPanel* m_left = nullptr;
  wxPanel* m_right = nullptr;
  wxSize m_client;
};

TEST_F(FlatSplitterTest, StartsWithNinePixelBarsAndAOnePixelBorder) {
  EXPECT_EQ(9, m_splitter->GetBarSize());
  EXPECT_EQ(9, m_splitter->GetGap());
  EXPECT_EQ(1, m_splitter->GetBorder());
  EXPECT_EQ(0, m_splitter->IsDragLocked());
  EXPECT_EQ(0, m_splitter->IsLayoutFrozen());
  // Bar and gap come out two pixels larger than the size asked for, so 5 gives 7.
  m_splitter->SetSplitterSize(5);
  EXPECT_EQ(7, m_splitter->GetBarSize());
  EXPECT_EQ(7, m_splitter->GetGap());
}

TEST_F(FlatSplitterTest, PanesSitInTheirCellsAndTheLastTakesTheRest) {
  // Left pane: x 1 (after the border), width 200, height the client height less the two border
  // pixels; the bar then covers x 201 to 209.
  EXPECT_EQ(wxRect(1, 1, 200, m_client.y - 2), m_left->GetRect());
  // The right pane starts at 1 + 200 + 9 = 210, and its width leaves one border pixel on the
  // right: client.x - 210 - 1.
  EXPECT_EQ(wxRect(210, 1, m_client.x - 211, m_client.y - 2), m_right->GetRect());
  int current = 0, minimum = 0;
  m_splitter->GetColumnInfo(1, &current, &minimum);
  EXPECT_EQ(m_client.x - 211, current);

  // Narrower than the left pane's ideal: the right pane is hidden.
  m_frame->SetClientSize(150, 300);
  guitest::Pump(3);
  m_splitter->GetColumnInfo(1, &current, &minimum);
  EXPECT_EQ(0, current);
  // The left pane alone fills the width inside the two border pixels.
  EXPECT_EQ(m_splitter->GetClientSize().x - 2, m_left->GetSize().x);
}

TEST_F(FlatSplitterTest, DraggingABarResizesThePanes) {
  // x 205 lies inside the bar (201 to 209); x 150 is inside the left pane.
  EXPECT_EQ(CFlatSplitterWnd::kHitColumnBar, m_splitter->HitTest(wxPoint(205, 50)));
  EXPECT_EQ(CFlatSplitterWnd::kHitNone, m_splitter->HitTest(wxPoint(150, 50)));
  // Moves the bar 100 pixels right, so the left width grows from 200 to 300 and the right pane
  // moves from 210 to 310.
  Drag(205, 305);
  EXPECT_EQ(300, m_left->GetSize().x);
  EXPECT_EQ(310, m_right->GetPosition().x);
}

TEST_F(FlatSplitterTest, DragLockAndLayoutFreeze) {
  m_splitter->SetDragLock(1);
  // While locked, the bar no longer hit-tests, so the following drag does nothing.
  EXPECT_EQ(CFlatSplitterWnd::kHitNone, m_splitter->HitTest(wxPoint(205, 50)));
  Drag(205, 305);
  EXPECT_EQ(200, m_left->GetSize().x);
  m_splitter->SetDragLock(0);

  m_splitter->SetLayoutFreeze(1);
  // While frozen, neither the new width nor the frame resize is applied; only unfreezing plus
  // RecalcLayout brings in the 100.
  m_splitter->SetColumnInfo(0, 100, 20);
  m_splitter->RecalcLayout();
  m_frame->SetClientSize(500, 300);
  guitest::Pump(3);
  EXPECT_EQ(200, m_left->GetSize().x);
  m_splitter->SetLayoutFreeze(0);
  m_splitter->RecalcLayout();
  EXPECT_EQ(100, m_left->GetSize().x);
}

TEST_F(FlatSplitterTest, FlatColoursForBarsAndBorders) {
  const COLORREF topLeft = MakeRgb(200, 0, 0), bottomRight = MakeRgb(0, 150, 0), bar = MakeRgb(0, 0, 220);
  m_splitter->SetFlatColors(true, topLeft, bottomRight, bar);
  guitest::Repaint(m_splitter);
  wxImage shot = guitest::Grab(m_splitter);
  ASSERT_TRUE(shot.IsOk());
  guitest::SaveScreenshot(shot, "splitter-flat-colours");
  // The probes sit on the 1-pixel frames around the panes: top and left edges in the top-left
  // colour, the right edge of the left pane in the bottom-right colour.
  EXPECT_EQ(bar, PixelAt(shot, 205, 100));         // inside the bar
  EXPECT_EQ(topLeft, PixelAt(shot, 100, 0));       // above the left pane
  EXPECT_EQ(topLeft, PixelAt(shot, 0, 100));       // left of it
  EXPECT_EQ(bottomRight, PixelAt(shot, 201, 100)); // right of it, at the bar's edge
  EXPECT_EQ(topLeft, PixelAt(shot, 209, 100));     // left of the right pane

  // Back to the desktop's look: borders in the button-shadow colour.
  m_splitter->SetFlatColors(false, topLeft, bottomRight, bar);
  guitest::Repaint(m_splitter);
  shot = guitest::Grab(m_splitter);
  EXPECT_EQ(FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)), PixelAt(shot, 100, 0));
  EXPECT_NE(bar, PixelAt(shot, 205, 100));
}

}  // namespace
