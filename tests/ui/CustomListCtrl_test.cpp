/*
 * Tests CCustomListCtrl inside a real frame through TestList, a subclass that serves numbered
 * virtual rows, records which rows it was asked to draw, fakes whether the program has the focus
 * and lets each test hook the row colours. The fixture builds a three-column list with fixed row
 * colours, records the list events it raises, and its Mouse and Key helpers send synthetic events
 * straight to the list body's handler. One test drives the display through XTest instead, so that
 * real input goes through the event queue. The cases cover colours, row height, column order and
 * cell positions, the sort mark, icons and ellipsis, selection, huge virtual counts, stored rows,
 * column inserters and thumbnail layout.
 */
#include "View/CustomListCtrl.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/headerctrl.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "Columns/ColumnInserters.h"
#include "ui/WxColours.h"
#include "ui/support/GuiTest.h"
#include "ui/support/XTestInput.h"

namespace {

// Each row state gets its own text and back colour, so any mix-up between states shows in the
// checks.
const COLORREF kOddText = MakeRgb(10, 20, 30), kOddBack = MakeRgb(240, 230, 200);
const COLORREF kEvenText = MakeRgb(40, 50, 60), kEvenBack = MakeRgb(200, 230, 240);
const COLORREF kSelText = MakeRgb(255, 255, 255), kSelBack = MakeRgb(20, 60, 160);

// A list of virtual rows that records which rows it was asked about, with
// the focus of the program and the colour hook in the test's hands.
class TestList : public CCustomListCtrl {
 public:
  explicit TestList(wxWindow* parent) : CCustomListCtrl(parent) {}
  // ProgramHasFocus returns this, so tests can make the program look inactive.
  bool focus = true;
  // When false, text and images come from the base class's stored rows instead of the numbered
  // virtual ones.
  bool virtualRows = true;
  // mutable because OnGetItemText is const. It collects every virtual row whose text was asked
  // for.
  mutable std::set<long> asked;
  // Called from GetItemColors when set; it can change the row's colours in place.
  std::function<void(COLORREF*, COLORREF*, int)> hook;

 protected:
  wxString OnGetItemText(long row, long column) const override {
    // Stored rows are not recorded in `asked`.
    if (!virtualRows) return CCustomListCtrl::OnGetItemText(row, column);
    asked.insert(row);
    return wxString::Format("Row %ld col %ld", row, column);
  }
  int OnGetItemImage(long row) const override {
    // Virtual rows alternate images 0 and 1 by row.
    return virtualRows ? static_cast<int>(row % 2) : CCustomListCtrl::OnGetItemImage(row);
  }
  bool ProgramHasFocus() const override { return focus; }
  void GetItemColors(COLORREF* text, COLORREF* back, int row) const override {
    if (hook) hook(text, back, row);
  }
};

// A copy of one list event's type, row and column, kept after the event is gone.
struct Recorded {
  wxEventType type;
  long index;
  int column;
};

class CustomListCtrlTest : public testing::Test {
 protected:
  // The frame is 600 by 400 and the columns are 150, 90 and 120 wide. With no icon column, cell
  // text starts 4 pixels into its column.
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(600, 400));
    m_list = new TestList(m_frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    m_list->SetOddColors(kOddText, kOddBack);
    m_list->SetEvenColors(kEvenText, kEvenBack);
    m_list->SetSelectedColors(kSelText, kSelBack);
    m_list->SetIconColumn(-1);
    m_list->InsertColumn(0, "Name", ColumnAlign::Left, 150);
    m_list->InsertColumn(1, "Size", ColumnAlign::Right, 90);
    m_list->InsertColumn(2, "Comment", ColumnAlign::Left, 120);
    // One recorder bound to five event types keeps them all in a single ordered vector.
    auto record = [this](wxListEvent& e) { m_events.push_back({e.GetEventType(), e.GetIndex(), e.GetColumn()}); };
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, record);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, record);
    m_list->Bind(wxEVT_LIST_ITEM_FOCUSED, record);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, record);
    m_list->Bind(wxEVT_LIST_COL_CLICK, record);
    // Shown and painted so that row and cell rectangles have real sizes before the tests read
    // them.
    guitest::ShowAndPaint(m_frame);
  }
  // Expects every window gone; the frame owns the list and any buttons added to it.
  void TearDown() override { EXPECT_TRUE(guitest::DestroyAllWindows()); }

  // Sends a mouse event to the body, the window that takes the list's input. A row's point is x 20
  // at half its height. A negative row aims 2 pixels above the body's bottom edge, below the last
  // row of a short list.
  void Mouse(wxEventType type, long row, bool shift = false, bool control = false) {
    wxWindow* body = m_list->GetBody();
    const wxRect rect = m_list->GetRowRect(row);
    wxMouseEvent event(type);
    event.SetEventObject(body);
    event.SetPosition(row >= 0 ? wxPoint(20, rect.y + rect.height / 2) : wxPoint(20, body->GetClientSize().y - 2));
    event.SetShiftDown(shift);
    event.SetControlDown(control);
    // Only a press has the left button down.
    event.SetLeftDown(type == wxEVT_LEFT_DOWN);
    body->GetEventHandler()->ProcessEvent(event);
  }
  // A press and a release on the same row.
  void Click(long row, bool shift = false, bool control = false) {
    Mouse(wxEVT_LEFT_DOWN, row, shift, control);
    Mouse(wxEVT_LEFT_UP, row, shift, control);
  }
  // Sends a key-down with modifiers to the body.
  void Key(int code, bool shift = false, bool control = false) {
    wxWindow* body = m_list->GetBody();
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.SetEventObject(body);
    event.m_keyCode = code;
    event.SetShiftDown(shift);
    event.SetControlDown(control);
    body->GetEventHandler()->ProcessEvent(event);
  }
  std::vector<long> Selected() const {
    std::vector<long> rows;
    // Walks the selection from -1 to get every selected row in ascending order.
    for (long row = m_list->GetNextSelected(-1); row >= 0; row = m_list->GetNextSelected(row)) rows.push_back(row);
    return rows;
  }

  wxFrame* m_frame = nullptr;
  TestList* m_list = nullptr;
  std::vector<Recorded> m_events;
};

TEST_F(CustomListCtrlTest, RowColoursFollowIndexSelectionFocusAndHook) {
  m_list->SetItemCount(10);
  auto look = [&](long row) { return m_list->GetRowLook(row); };
  // Row 0 takes the even colours, so row colours alternate by zero-based index.
  EXPECT_EQ(kEvenBack, look(0).back);  // the first row is even
  EXPECT_EQ(kEvenText, look(0).text);
  EXPECT_EQ(kOddBack, look(1).back);
  EXPECT_EQ(kOddText, look(1).text);

  m_list->SelectItem(1);
  EXPECT_TRUE(look(1).drawnSelected);
  EXPECT_EQ(kSelBack, look(1).back);
  EXPECT_EQ(kSelText, look(1).text);

  // An inactive program shows the selected row in its own colours...
  m_list->focus = false;
  // With the program inactive, the selected row is drawn in its plain odd colours.
  EXPECT_FALSE(look(1).drawnSelected);
  EXPECT_EQ(kOddBack, look(1).back);
  // ...unless the list always shows its selection.
  m_list->SetShowSelectionAlways(true);
  EXPECT_EQ(kSelBack, look(1).back);
  m_list->SetShowSelectionAlways(false);
  // The drop target is drawn selected whatever the focus.
  m_list->SetDropTargetItem(4);
  EXPECT_EQ(kSelBack, look(4).back);
  m_list->SetDropTargetItem(-1);

  // The hook sees the rows not drawn as selected, with their colours.
  m_list->focus = true;
  std::vector<int> hooked;
  // The hook receives the row's even or odd colours and may change them.
  m_list->hook = [&](COLORREF* text, COLORREF* back, int row) {
    hooked.push_back(row);
    EXPECT_EQ(row % 2 ? kOddBack : kEvenBack, *back);
    if (row == 2) *text = MakeRgb(255, 0, 0);
  };
  EXPECT_EQ(MakeRgb(255, 0, 0), look(2).text);
  EXPECT_EQ(kSelBack, look(1).back);
  // Only row 2 reached the hook. Row 1 is drawn selected, so its colours skip the hook.
  EXPECT_EQ(std::vector<int>{2}, hooked);
  m_list->hook = nullptr;  // `hooked` ends with this case; later paints must not reach it

  // The focus rectangle shows only while the program has the focus.
  m_list->SetFocusedItem(3);
  // Row 3 has the focus rectangle and row 2 does not.
  EXPECT_TRUE(look(3).focusRect);
  EXPECT_FALSE(look(2).focusRect);
  m_list->focus = false;
  // Taking away the program's focus hides the focus rectangle.
  EXPECT_FALSE(look(3).focusRect);
}

TEST_F(CustomListCtrlTest, RowHeightComesFromTheFontMinimumAndSpacing) {
  m_list->SetItemCount(5);
  wxClientDC dc(m_list->GetBody());
  dc.SetFont(m_list->GetBody()->GetFont());
  // The body's own font gives the line height that the expected values are built from.
  const int fontHeight = dc.GetCharHeight();

  m_list->SetMinRowHeight(16);
  m_list->SetExtraRowSpacing(3);
  m_list->RemeasureItems();
  // Row height is the font height or the minimum, whichever is larger, plus the extra spacing.
  // With a 15-pixel font that is max(15, 16) + 3 = 19.
  EXPECT_EQ(std::max(fontHeight, 16) + 3, m_list->GetRowHeight());

  // A minimum 10 above the font height wins, so rows are fontHeight + 10 + 3 tall and sit that far
  // apart.
  m_list->SetMinRowHeight(fontHeight + 10);
  m_list->RemeasureItems();
  EXPECT_EQ(fontHeight + 13, m_list->GetRowHeight());
  EXPECT_EQ(fontHeight + 13, m_list->GetRowRect(1).y - m_list->GetRowRect(0).y);

  // A bigger font makes taller rows.
  m_list->SetMinRowHeight(0);
  m_list->SetExtraRowSpacing(0);
  // With minimum and spacing at 0, a 40-pixel font sets the row height on its own.
  wxFont big = m_list->GetFont();
  big.SetPixelSize(wxSize(0, 40));
  m_list->SetFont(big);
  dc.SetFont(big);
  // No RemeasureItems call is needed here; changing the font remeasures the rows.
  EXPECT_EQ(dc.GetCharHeight(), m_list->GetRowHeight());
  EXPECT_GT(m_list->GetRowHeight(), fontHeight);
}

TEST_F(CustomListCtrlTest, ColumnOrderDecidesWhereCellsAre) {
  m_list->SetItemCount(3);
  // Columns start in the order they were inserted.
  EXPECT_EQ((std::vector<int>{0, 1, 2}), m_list->GetColumnsOrder());
  EXPECT_EQ(4, m_list->GetCellTextRect(0, 0).x);  // no icon column: 4 pixels in
  EXPECT_EQ(154, m_list->GetCellTextRect(0, 1).x);

  // In order {2, 0, 1} the widths are 120, 150 and 90. Column 2 starts at 0 and its text at 4,
  // column 0 at 120 (text at 124), and column 1 at 270 (text at 274).
  m_list->SetColumnsOrder({2, 0, 1});
  EXPECT_EQ((std::vector<int>{2, 0, 1}), m_list->GetColumnsOrder());
  const wxArrayInt headerOrder = m_list->GetHeader()->GetColumnsOrder();
  // The header shows the same order as the list.
  EXPECT_EQ((std::vector<int>{2, 0, 1}), std::vector<int>(headerOrder.begin(), headerOrder.end()));
  EXPECT_EQ(4, m_list->GetCellTextRect(0, 2).x);
  EXPECT_EQ(124, m_list->GetCellTextRect(0, 0).x);
  EXPECT_EQ(274, m_list->GetCellTextRect(0, 1).x);

  // An order that does not name every column once is ignored.
  m_list->SetColumnsOrder({0, 0, 1});
  // Both the order with a repeat and the order that is too short leave {2, 0, 1} in place.
  m_list->SetColumnsOrder({0, 1});
  EXPECT_EQ((std::vector<int>{2, 0, 1}), m_list->GetColumnsOrder());

  // Removing a column keeps the others in their order.
  m_list->DeleteColumn(0);
  // The columns after the deleted one move down by one index: old 1 becomes 0 and old 2 becomes 1.
  // So {2, 0, 1} without 0 becomes {1, 0}.
  EXPECT_EQ((std::vector<int>{1, 0}), m_list->GetColumnsOrder());
  EXPECT_EQ(L"Comment", m_list->GetColumnText(1).ToStdWstring());
  // Comment still comes first, at x 4.
  EXPECT_EQ(4, m_list->GetCellTextRect(0, 1).x);

  // Width changes move the cells after the column.
  m_list->SetColumnWidth(1, 60);
  // Comment, now 60 wide, pushes Size's text to 60 + 4 = 64.
  EXPECT_EQ(64, m_list->GetCellTextRect(0, 0).x);
}

TEST_F(CustomListCtrlTest, SortMarkAndHeaderClick) {
  m_list->SetSortMark(1, false);
  EXPECT_EQ(1, m_list->GetSortMarkColumn());
  EXPECT_FALSE(m_list->IsSortMarkAscending());
  // Setting a mark on column 2 replaces the one on column 1.
  m_list->SetSortMark(2, true);  // one mark at a time
  EXPECT_EQ(2, m_list->GetSortMarkColumn());
  EXPECT_TRUE(m_list->IsSortMarkAscending());
  m_list->ClearSortMark();
  EXPECT_EQ(-1, m_list->GetSortMarkColumn());

  // A click on the header reaches the recorder as one column click on the list, with the same
  // column.
  wxHeaderCtrlEvent click(wxEVT_HEADER_CLICK, m_list->GetHeader()->GetId());
  click.SetEventObject(m_list->GetHeader());
  click.SetColumn(2);
  m_list->GetHeader()->GetEventHandler()->ProcessEvent(click);
  ASSERT_EQ(1u, m_events.size());
  EXPECT_EQ(wxEVT_LIST_COL_CLICK, m_events[0].type);
  EXPECT_EQ(2, m_events[0].column);
}

TEST_F(CustomListCtrlTest, IconColumnAndEllipsis) {
  m_list->SetItemCount(3);
  wxImageList images(16, 16);
  images.Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_LIST, wxSize(16, 16)));
  images.Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_LIST, wxSize(16, 16)));
  m_list->SetImageList(&images);
  m_list->SetIconColumn(0);
  // 24 = 4 inset + 16 icon + 4 gap.
  EXPECT_EQ(24, m_list->GetCellTextRect(0, 0).x);  // inset, icon, gap
  // The icon moves only the text of its own column; column 1 stays at 154.
  EXPECT_EQ(154, m_list->GetCellTextRect(0, 1).x);
  m_list->SetIconColumn(-1);
  EXPECT_EQ(4, m_list->GetCellTextRect(0, 0).x);
  // Cleared before `images`, a local, is destroyed at the end of the test.
  m_list->SetImageList(nullptr);

  // A right-aligned column narrower than its text cuts it at the end.
  const wxString full = m_list->GetItemText(1, 1);
  // At width 90, "Row 1 col 1" fits and is shown whole.
  EXPECT_EQ(full, m_list->GetCellShownText(1, 1));
  m_list->SetColumnWidth(1, 50);
  const wxString shown = m_list->GetCellShownText(1, 1);
  EXPECT_NE(full, shown);
  // Even right-aligned, the text keeps its start and ends in "...".
  EXPECT_TRUE(shown.EndsWith("...")) << shown;
  EXPECT_TRUE(full.StartsWith(shown.Left(shown.length() - 3)));
  EXPECT_EQ(ColumnAlign::Right, m_list->GetColumnAlign(1));
}

TEST_F(CustomListCtrlTest, MouseAndKeyboardSelection) {
  m_list->SetItemCount(20);
  Click(2);
  EXPECT_EQ(std::vector<long>{2}, Selected());
  EXPECT_EQ(2, m_list->GetFocusedItem());
  Click(4, false, true);  // Ctrl adds
  EXPECT_EQ((std::vector<long>{2, 4}), Selected());
  // The anchor is 4, the last row Ctrl-clicked. Shift selects 4 to 6 and drops row 2.
  Click(6, true);  // Shift selects from the anchor, alone
  EXPECT_EQ((std::vector<long>{4, 5, 6}), Selected());
  // Ctrl-clicking the selected row 4 takes it out again.
  Click(4, false, true);  // Ctrl toggles
  EXPECT_EQ((std::vector<long>{5, 6}), Selected());

  // The focus was on 4, so Down moves it to 5 and selects 5 alone.
  Key(WXK_DOWN);
  EXPECT_EQ(5, m_list->GetFocusedItem());
  EXPECT_EQ(std::vector<long>{5}, Selected());
  // Two Shift+Down presses grow the range from 5 to 7.
  Key(WXK_DOWN, true);
  Key(WXK_DOWN, true);
  EXPECT_EQ((std::vector<long>{5, 6, 7}), Selected());
  Key(WXK_DOWN, false, true);  // Ctrl moves the focus alone
  EXPECT_EQ(8, m_list->GetFocusedItem());
  EXPECT_EQ((std::vector<long>{5, 6, 7}), Selected());
  // Ctrl+Space adds the focused row 8 to the selection.
  Key(WXK_SPACE, false, true);
  EXPECT_EQ((std::vector<long>{5, 6, 7, 8}), Selected());
  Key(WXK_END);
  EXPECT_EQ(std::vector<long>{19}, Selected());
  Key(WXK_HOME);
  // Up on the first row does nothing.
  Key(WXK_UP);  // stays on the first row
  EXPECT_EQ(std::vector<long>{0}, Selected());
  // Ctrl+A selects all 20 rows.
  Key('A', false, true);
  EXPECT_EQ(20, m_list->GetSelectedItemCount());

  m_events.clear();
  // Clearing all 20 rows raises a single deselected event.
  Click(-1);  // below the last row: the selection goes
  EXPECT_EQ(0, m_list->GetSelectedItemCount());
  ASSERT_EQ(1u, m_events.size());
  EXPECT_EQ(wxEVT_LIST_ITEM_DESELECTED, m_events[0].type);

  m_events.clear();
  // A double click activates row 3, and Return activates the focused row.
  Mouse(wxEVT_LEFT_DCLICK, 3);
  Key(WXK_RETURN);
  ASSERT_EQ(2u, m_events.size());
  EXPECT_EQ(wxEVT_LIST_ITEM_ACTIVATED, m_events[0].type);
  EXPECT_EQ(3, m_events[0].index);
  EXPECT_EQ(wxEVT_LIST_ITEM_ACTIVATED, m_events[1].type);

  m_list->SetSingleSelection(true);
  Click(7);
  // In single selection Shift and Ctrl are ignored, so only the clicked row 9 stays.
  Click(9, true, true);
  EXPECT_EQ(std::vector<long>{9}, Selected());
}

// A button beside the list clicked right after a row, before the program
// has looked past the row's press (a quick hand on a busy machine), hears
// its click, and the row stays chosen. A row dragged still begins a drag.
TEST_F(CustomListCtrlTest, AClickRightAfterARowsReachesWhereItWasMade) {
  // Real input through XTest passes through the event queue, which the synthetic events above do
  // not.
  guitest::XTestInput input;
  if (!input.IsOpen()) GTEST_SKIP() << "the display has no XTest";
  auto* button = new wxButton(m_frame, wxID_ANY, "Next");
  m_frame->GetSizer()->Add(button, 0, wxALL, 8);
  m_frame->Layout();
  bool clicked = false;
  button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { clicked = true; });
  bool pressed = false;
  // Marks that the body saw the press. Skip lets the list still handle it.
  m_list->GetBody()->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) {
    pressed = true;
    e.Skip();
  });
  long dragged = -1;
  m_list->Bind(wxEVT_LIST_BEGIN_DRAG, [&](wxListEvent& e) { dragged = e.GetIndex(); });
  m_list->SetSingleSelection(true);
  m_list->SetItemCount(5);
  m_frame->Raise();
  // Lets the raised frame come up before input is sent to it.
  guitest::Pump(3);
  const auto rowPoint = [&](long row) {
    const wxRect rect = m_list->GetRowRect(row);
    return m_list->GetBody()->ClientToScreen(wxPoint(20, rect.y + rect.height / 2));
  };

  input.Press(rowPoint(1));
  // Waits until the list has the press. The release and the button click are then sent back to
  // back.
  ASSERT_TRUE(guitest::PumpUntil([&] { return pressed; })) << "the row's press never came";
  input.Release();
  input.Press(button->GetScreenRect().GetPosition() + wxPoint(10, 10));
  input.Release();
  EXPECT_TRUE(guitest::PumpUntil([&] { return clicked; }, 5)) << "the button's click went elsewhere";
  // The row chosen before the button click is still the only one selected.
  EXPECT_EQ(std::vector<long>{1}, Selected());

  input.Press(rowPoint(3));
  guitest::Pump(3);
  // A 30-pixel move with the button held must start a drag of row 3.
  input.MoveTo(rowPoint(3) + wxPoint(30, 0));
  EXPECT_TRUE(guitest::PumpUntil([&] { return dragged == 3; }, 5)) << "no drag began";
  input.Release();
  guitest::Pump(3);
}

TEST_F(CustomListCtrlTest, SelectionEventsTellTheFocusedRow) {
  m_list->SetItemCount(5);
  Click(3);
  // The focus event comes before the selection event.
  ASSERT_EQ(2u, m_events.size());
  EXPECT_EQ(wxEVT_LIST_ITEM_FOCUSED, m_events[0].type);
  EXPECT_EQ(wxEVT_LIST_ITEM_SELECTED, m_events[1].type);
  EXPECT_EQ(3, m_events[1].index);
}

TEST_F(CustomListCtrlTest, AMillionRowsAskOnlyForTheRowsShown) {
  m_list->SetItemCount(1000000);
  m_list->ScrollToItem(500000);
  EXPECT_EQ(500000, m_list->GetTopItem());
  // Cleared so that only the paint below adds rows.
  m_list->asked.clear();
  m_list->GetBody()->Refresh();
  m_list->GetBody()->Update();
  guitest::Pump(3);
  ASSERT_FALSE(m_list->asked.empty());
  EXPECT_GE(*m_list->asked.begin(), 500000);
  // Only rows from the top row to one page below it were asked for, not all million.
  EXPECT_LE(*m_list->asked.rbegin(), 500000 + m_list->GetCountPerPage());

  Key(WXK_END);
  EXPECT_EQ(999999, m_list->GetFocusedItem());
  // End puts the focus on the last row and scrolls so the last full page is shown.
  EXPECT_EQ(1000000 - m_list->GetCountPerPage(), m_list->GetTopItem());
  Key('A', false, true);
  EXPECT_EQ(1000000, m_list->GetSelectedItemCount());
  EXPECT_TRUE(m_list->IsSelected(123456));
  // Clicking a row replaces the million-row selection with that row.
  Click(m_list->GetTopItem() + 1);
  EXPECT_EQ(1, m_list->GetSelectedItemCount());
}

TEST_F(CustomListCtrlTest, ScreenshotOfAHundredThousandRowsScrolledToTheMiddle) {
  // Keeps the selection drawn while the test window lacks the focus.
  m_list->SetShowSelectionAlways(true);
  m_list->SetItemCount(100000);
  m_list->ScrollToItem(50000);
  m_list->SelectItem(50002);
  m_list->SetFocusedItem(50005);
  m_list->SetColumnWidth(2, 400);
  guitest::Repaint(m_list->GetBody());

  const wxImage shot = guitest::Grab(m_list->GetBody());
  ASSERT_TRUE(shot.IsOk());
  EXPECT_FALSE(guitest::SaveScreenshot(shot, "list-100000-rows-middle").empty());
  // The cell insets hold nothing but the row's back colour.
  auto backAt = [&](long row) {
    const wxRect r = m_list->GetRowRect(row);
    const int y = r.y + r.height / 2;
    return MakeRgb(shot.GetRed(2, y), shot.GetGreen(2, y), shot.GetBlue(2, y));
  };
  EXPECT_EQ(50000, m_list->GetTopItem());
  EXPECT_EQ(kEvenBack, backAt(50000));
  EXPECT_EQ(kOddBack, backAt(50001));
  EXPECT_EQ(kSelBack, backAt(50002));
  // The focus on row 50005 does not change 50003, which keeps the odd colour.
  EXPECT_EQ(kOddBack, backAt(50003));
}

TEST_F(CustomListCtrlTest, StoredRowsSortWithTheirSelection) {
  m_list->virtualRows = false;
  m_list->DeleteAllItems();
  // The rows are put in as 30, 10, 20; each row's data is its own number.
  const wxUIntPtr data[] = {30, 10, 20};
  for (long i = 0; i < 3; ++i) {
    EXPECT_EQ(i, m_list->InsertItem(i, wxString::Format("n%lu", static_cast<unsigned long>(data[i]))));
    m_list->SetItemText(i, 1, "size");
    m_list->SetItemData(i, data[i]);
  }
  m_list->SelectItem(0);  // the row of 30
  m_list->SetFocusedItem(0);
  // The last argument of SortItems reaches the comparator, so 0 sorts ascending and nonzero
  // reverses it.
  m_list->SortItems([](wxUIntPtr a, wxUIntPtr b, wxIntPtr descending) {
    const int order = a < b ? -1 : (a > b ? 1 : 0);
    return descending ? -order : order;
  }, 0);
  // Text, sub-items and data move with their rows. The row of 30 ends last and keeps its selection
  // and focus.
  EXPECT_EQ(L"n10", m_list->GetItemText(0).ToStdWstring());
  EXPECT_EQ(L"n30", m_list->GetItemText(2).ToStdWstring());
  EXPECT_EQ(L"size", m_list->GetItemText(2, 1).ToStdWstring());
  EXPECT_EQ(30u, m_list->GetItemData(2));
  EXPECT_TRUE(m_list->IsSelected(2));
  EXPECT_FALSE(m_list->IsSelected(0));
  EXPECT_EQ(2, m_list->GetFocusedItem());
  // Deleting n20 moves the row of 30 to index 1, still selected and focused.
  EXPECT_TRUE(m_list->DeleteItem(1));
  EXPECT_EQ(2, m_list->GetItemCount());
  EXPECT_TRUE(m_list->IsSelected(1));
  EXPECT_EQ(1, m_list->GetFocusedItem());
}

TEST_F(CustomListCtrlTest, ColumnsFromKindsThroughTheColumnInserters) {
  m_list->DeleteAllColumns();
  // Holds one column kind per position; -1 leaves that position empty.
  int kinds[COLUMN_KIND_COUNT];
  std::fill(std::begin(kinds), std::end(kinds), -1);
  kinds[0] = COL_NAME;
  kinds[2] = COL_SIZE;  // position 1 is empty and skipped
  // Widths are indexed by kind, and -1 leaves the width to be measured.
  int widths[COLUMN_KIND_COUNT];
  std::fill(std::begin(widths), std::end(widths), -1);
  widths[COL_NAME] = 210;
  // Returns the number of columns put in: name and size.
  EXPECT_EQ(2, InsertColumns(*m_list, kinds, *m_list, widths));
  EXPECT_EQ(210, m_list->GetColumnWidth(0));
  EXPECT_GT(m_list->GetColumnWidth(1), 20);  // measured in the list's font
  // The same text measures the same on every call.
  EXPECT_EQ(m_list->TextWidth(L"Name"), m_list->TextWidth(L"Name"));
  EXPECT_GT(m_list->TextWidth(L"WWWW"), m_list->TextWidth(L"W"));
}

TEST_F(CustomListCtrlTest, ThumbnailModeLaysRowsOutInLines) {
  m_list->SetItemCount(50);
  // Each row becomes a 100 by 80 cell, and the header is hidden.
  m_list->SetViewMode(ListViewMode::Thumbnails, wxSize(100, 80));
  EXPECT_FALSE(m_list->GetHeader()->IsShown());
  // Cells per line is how many whole 100-pixel cells fit across the body.
  const long perLine = m_list->GetBody()->GetClientSize().x / 100;
  ASSERT_GE(perLine, 2);
  // (150, 90) lies in the second line and the second cell, so it hits row perLine + 1.
  EXPECT_EQ(perLine + 1, m_list->HitTest(wxPoint(150, 90)));
  EXPECT_EQ(wxRect(100, 80, 100, 80), m_list->GetRowRect(perLine + 1));
  Click(0);
  // Right moves the focus by one row and Down by one line of cells.
  Key(WXK_RIGHT);
  EXPECT_EQ(1, m_list->GetFocusedItem());
  Key(WXK_DOWN);
  EXPECT_EQ(1 + perLine, m_list->GetFocusedItem());
  // Report mode brings the header back.
  m_list->SetViewMode(ListViewMode::Report);
  EXPECT_TRUE(m_list->GetHeader()->IsShown());
}

}  // namespace
