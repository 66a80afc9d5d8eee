/*
 * Checks ListNavigation, the selection, focus, anchor and drop-target state of a list as it is
 * driven by clicks, focus moves, keys and changes to its rows. Most tests feed a script of Steps
 * to RunSteps, which applies each action to one shared ListNavigation and then checks the whole
 * state. Each step's expectations therefore build on what the earlier steps left. Results are
 * judged by the flags a ListUserResult raises, spelled as letters by Asks, and for keys also by
 * the opened row, the scroll and whether the key is passed on.
 */
#include "View/ListNavigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hdx::ListNavigation;
using hdx::ListUserResult;

// Starts from −1 and follows NextSelected until it returns a negative row, collecting the rows in
// the order it yields them.
std::vector<long> Selected(const ListNavigation& nav) {
  std::vector<long> rows;
  for (long row = nav.Selection().NextSelected(-1); row >= 0; row = nav.Selection().NextSelected(row))
    rows.push_back(row);
  return rows;
}

// What a result asks of the list, one letter each: v reveal the focused
// row, d redraw, f announce the focus, s announce the selection.
std::string Asks(const ListUserResult& r) {
  // The letters always come in v, d, f, s order, so an expected string must use that order.
  std::string letters;
  if (r.reveal) letters += 'v';
  if (r.redraw) letters += 'd';
  if (r.focusMoved) letters += 'f';
  if (r.selectionChanged) letters += 's';
  return letters;
}

// kMove calls MoveFocus and kToggle calls ToggleAt. Toggle and right-click ignore the step's shift
// and control.
enum class Do { kClick, kMove, kToggle, kRightClick };

struct Step {
  const char* what;
  Do action;
  long row;
  bool shift, control;
  std::vector<long> selected;
  long focus, anchor;
  const char* asks;
};

// All steps share nav, and SCOPED_TRACE names the step whose checks fail.
void RunSteps(ListNavigation& nav, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ListUserResult result;
    switch (s.action) {
      case Do::kClick: result = nav.Click(s.row, s.shift, s.control); break;
      case Do::kMove: result = nav.MoveFocus(s.row, s.shift, s.control); break;
      case Do::kToggle: result = nav.ToggleAt(s.row); break;
      case Do::kRightClick: result = nav.RightClick(s.row); break;
    }
    EXPECT_EQ(s.selected, Selected(nav));
    EXPECT_EQ(s.focus, nav.Focused());
    EXPECT_EQ(s.anchor, nav.Anchor());
    EXPECT_EQ(s.asks, Asks(result));
  }
}

TEST(ListNavigation, Clicks) {
  ListNavigation nav;
  nav.SetCount(20);
  // A plain click selects the row alone and sets focus and anchor. Ctrl flips the row and moves
  // the anchor there. Shift replaces the selection with the range from the anchor and keeps the
  // anchor. Shift with ctrl adds that range to what is selected. A click on −1 or on row 20 and
  // above clears the selection only when no modifier is held, and keeps focus and anchor. f is
  // absent whenever the focus did not move.
  RunSteps(nav, {
      {"shift with no anchor selects the row alone", Do::kClick, 3, true, false, {3}, 3, 3, "vdfs"},
      {"a plain click selects the row alone", Do::kClick, 2, false, false, {2}, 2, 2, "vdfs"},
      {"the same row again: the focus stays", Do::kClick, 2, false, false, {2}, 2, 2, "vds"},
      {"ctrl adds and moves the anchor", Do::kClick, 4, false, true, {2, 4}, 4, 4, "vdfs"},
      {"shift selects from the anchor, alone", Do::kClick, 6, true, false, {4, 5, 6}, 6, 4, "vdfs"},
      {"shift back over the anchor", Do::kClick, 1, true, false, {1, 2, 3, 4}, 1, 4, "vdfs"},
      {"ctrl takes one away", Do::kClick, 3, false, true, {1, 2, 4}, 3, 3, "vdfs"},
      {"shift and ctrl keep the others", Do::kClick, 6, true, true, {1, 2, 3, 4, 5, 6}, 6, 3, "vdfs"},
      {"below the rows with shift: nothing", Do::kClick, -1, true, false, {1, 2, 3, 4, 5, 6}, 6, 3, ""},
      {"below the rows with ctrl: nothing", Do::kClick, -1, false, true, {1, 2, 3, 4, 5, 6}, 6, 3, ""},
      {"below the rows clears, focus stays", Do::kClick, -1, false, false, {}, 6, 3, "ds"},
      {"below the rows again: nothing to clear", Do::kClick, -1, false, false, {}, 6, 3, ""},
      {"a row the list lacks is below the rows", Do::kClick, 20, false, false, {}, 6, 3, ""},
  });
}

TEST(ListNavigation, SingleSelectionIgnoresShiftAndCtrl) {
  ListNavigation nav;
  nav.SetCount(20);
  nav.SetSingleSelection(true);
  // With single selection every click or move selects only its row and resets the anchor to it,
  // whatever the modifiers.
  RunSteps(nav, {
      {"click", Do::kClick, 7, false, false, {7}, 7, 7, "vdfs"},
      {"shift and ctrl click", Do::kClick, 9, true, true, {9}, 9, 9, "vdfs"},
      {"shift move", Do::kMove, 12, true, false, {12}, 12, 12, "vdfs"},
      {"ctrl move", Do::kMove, 13, false, true, {13}, 13, 13, "vdfs"},
  });
  // SelectAll leaves the one selected row as it is.
  nav.SelectAll();
  EXPECT_EQ(std::vector<long>{13}, Selected(nav));
  nav.Select(2, true);  // the owner's selecting replaces the row too
  EXPECT_EQ(std::vector<long>{2}, Selected(nav));
}

TEST(ListNavigation, FocusMoves) {
  ListNavigation nav;
  nav.SetCount(20);
  // A ctrl move shifts only the focus, so no s. ToggleAt flips the row and takes focus and anchor,
  // yet never raises f. Shift with ctrl adds 8 to 10, from the anchor 8 the toggle left, to 5 to
  // 7. A move to row 25 of 20 does nothing.
  RunSteps(nav, {
      {"a plain move selects the row alone", Do::kMove, 5, false, false, {5}, 5, 5, "vdfs"},
      {"shift extends from the anchor", Do::kMove, 7, true, false, {5, 6, 7}, 7, 5, "vdfs"},
      {"ctrl moves the focus alone", Do::kMove, 8, false, true, {5, 6, 7}, 8, 5, "vdf"},
      {"ctrl+space adds the focused row", Do::kToggle, 8, false, false, {5, 6, 7, 8}, 8, 8, "ds"},
      {"ctrl+space again takes it away", Do::kToggle, 8, false, false, {5, 6, 7}, 8, 8, "ds"},
      {"ctrl moves on", Do::kMove, 12, false, true, {5, 6, 7}, 12, 8, "vdf"},
      {"shift and ctrl add a range from the anchor", Do::kMove, 10, true, true, {5, 6, 7, 8, 9, 10}, 10, 8, "vdfs"},
      {"toggle takes the focus without announcing it", Do::kToggle, 15, false, false, {5, 6, 7, 8, 9, 10, 15}, 15,
       15, "ds"},
      {"a row the list lacks: nothing", Do::kMove, 25, false, false, {5, 6, 7, 8, 9, 10, 15}, 15, 15, ""},
  });
}

TEST(ListNavigation, RightClicks) {
  ListNavigation nav;
  nav.SetCount(20);
  // Leaves rows 3 to 5 selected with anchor 3 and focus 5.
  nav.Click(3, false, false);
  nav.Click(5, true, false);
  // A right click inside the selection only moves the focus and redraws, with no reveal. Outside
  // the selection it acts as a plain click.
  RunSteps(nav, {
      {"in the selection: it stays, the focus moves", Do::kRightClick, 4, false, false, {3, 4, 5}, 4, 3, "d"},
      {"below the rows: nothing", Do::kRightClick, -1, false, false, {3, 4, 5}, 4, 3, ""},
      {"outside the selection: a plain click", Do::kRightClick, 9, false, false, {9}, 9, 9, "vdfs"},
  });
}

TEST(ListNavigation, Keys) {
  using hdx::ListKey;
  struct Case {
    const char* name;
    ListKey key;
    bool shift, control;
    long focusBefore;  // -1: none; the row is clicked first otherwise
    bool thumbnails;
    std::vector<long> selected;
    long focus;
    const char* asks;  // as Asks(), then "o<row>" for an opened row, "<pixels" or ">pixels" for a scroll, "p" passed on
  };
  // 40 rows; a report shows 5 whole lines, thumbnails 3 cells a line and 2
  // whole lines (a page of 6).
  const Case cases[] = {
      {"down", ListKey::kDown, false, false, 7, false, {8}, 8, "vdfs"},
      {"up", ListKey::kUp, false, false, 7, false, {6}, 6, "vdfs"},
      {"up from the first row stays", ListKey::kUp, false, false, 0, false, {0}, 0, "vds"},
      {"down from the last row stays", ListKey::kDown, false, false, 39, false, {39}, 39, "vds"},
      {"page down", ListKey::kPageDown, false, false, 7, false, {12}, 12, "vdfs"},
      {"page up stops at the first row", ListKey::kPageUp, false, false, 3, false, {0}, 0, "vdfs"},
      {"page down stops at the last row", ListKey::kPageDown, false, false, 37, false, {39}, 39, "vdfs"},
      {"home", ListKey::kHome, false, false, 7, false, {0}, 0, "vdfs"},
      {"end", ListKey::kEnd, false, false, 7, false, {39}, 39, "vdfs"},
      {"shift down extends", ListKey::kDown, true, false, 7, false, {7, 8}, 8, "vdfs"},
      {"ctrl down moves the focus alone", ListKey::kDown, false, true, 7, false, {7}, 8, "vdf"},
      {"the first move lands on the first row", ListKey::kDown, false, false, -1, false, {0}, 0, "vdfs"},
      {"the first page down too", ListKey::kPageDown, false, false, -1, false, {0}, 0, "vdfs"},
      {"but End goes to the end", ListKey::kEnd, false, false, -1, false, {39}, 39, "vdfs"},
      {"left scrolls a report", ListKey::kLeft, false, false, 7, false, {7}, 7, "<20"},
      {"right scrolls a report", ListKey::kRight, true, false, 7, false, {7}, 7, ">20"},
      {"space clicks the focused row", ListKey::kSpace, false, false, 7, false, {7}, 7, "vds"},
      {"space without a focus clicks the first row", ListKey::kSpace, false, false, -1, false, {0}, 0, "vdfs"},
      {"ctrl space flips the focused row", ListKey::kSpace, false, true, 7, false, {}, 7, "ds"},
      {"enter opens the focused row", ListKey::kEnter, false, false, 7, false, {7}, 7, "o7"},
      {"enter without a focus opens nothing", ListKey::kEnter, false, false, -1, false, {}, -1, ""},
      {"ctrl A selects every row", ListKey::kLetterA, false, true, 7, false, {}, 7, "ds"},
      {"A alone is passed on", ListKey::kLetterA, false, false, 7, false, {7}, 7, "p"},
      {"other keys are passed on", ListKey::kOther, false, false, 7, false, {7}, 7, "p"},
      {"down a line of cells", ListKey::kDown, false, false, 4, true, {7}, 7, "vdfs"},
      {"up a line of cells", ListKey::kUp, false, false, 4, true, {1}, 1, "vdfs"},
      {"left a cell", ListKey::kLeft, false, false, 4, true, {3}, 3, "vdfs"},
      {"right a cell", ListKey::kRight, false, false, 4, true, {5}, 5, "vdfs"},
      {"left from the first cell stays", ListKey::kLeft, false, false, 0, true, {0}, 0, "vds"},
      {"a page of cells", ListKey::kPageDown, false, false, 4, true, {10}, 10, "vdfs"},
  };
  // Each case starts fresh with 40 rows. A report page is 110 / 20 = 5 whole lines, so page down
  // from 7 lands on 12 and from 37 stops at 39. Thumbnail cells are 100 × 50: 320 / 100 = 3 a line
  // and 110 / 50 = 2 whole lines. So down from cell 4 is 7 and a page is 4 + 6 = 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListNavigation nav;
    nav.SetCount(40);
    // With focusBefore −1 nothing is focused: down, page down and space land on row 0, end on row
    // 39, and enter opens nothing.
    if (c.focusBefore >= 0) nav.Click(c.focusBefore, false, false);
    hdx::ListGeometry geometry;
    geometry.count = 40;
    geometry.rowHeight = 20;
    geometry.clientWidth = 320;
    geometry.clientHeight = 110;
    if (c.thumbnails) {
      geometry.mode = ListViewMode::Thumbnails;
      geometry.cellWidth = 100;
      geometry.cellHeight = 50;
    }
    // In a report, left and right scroll 20 pixels and keep the focus; in thumbnails they move one
    // cell.
    const ListUserResult result = nav.Key(c.key, c.shift, c.control, geometry);
    std::string asks = Asks(result);
    // Appends what Asks leaves out: the opened row, the scroll direction and pixels, and the
    // passed-on mark.
    if (result.activated >= 0) asks += "o" + std::to_string(result.activated);
    if (result.scrollBy < 0) asks += "<" + std::to_string(-result.scrollBy);
    if (result.scrollBy > 0) asks += ">" + std::to_string(result.scrollBy);
    if (result.passOn) asks += "p";
    EXPECT_EQ(c.asks, asks);
    EXPECT_EQ(c.focus, nav.Focused());
    // Ctrl A is checked by count, since its expected list is left empty; all 40 rows must be
    // selected.
    if (c.key == ListKey::kLetterA && c.control) EXPECT_EQ(40, nav.Selection().SelectedCount());
    else EXPECT_EQ(c.selected, Selected(nav));
  }
}

TEST(ListNavigation, KeysInAnEmptyOrSingleSelectionList) {
  hdx::ListGeometry geometry;
  geometry.clientWidth = geometry.clientHeight = 100;
  ListNavigation empty;
  // A list with no rows passes each of these keys on.
  for (hdx::ListKey key : {hdx::ListKey::kDown, hdx::ListKey::kSpace, hdx::ListKey::kEnter, hdx::ListKey::kLeft})
    EXPECT_TRUE(empty.Key(key, false, false, geometry).passOn);

  ListNavigation single;
  single.SetCount(10);
  single.SetSingleSelection(true);
  geometry.count = 10;
  single.Click(2, false, false);
  // Single-selection lists do not select all and pass ctrl A on.
  EXPECT_TRUE(single.Key(hdx::ListKey::kLetterA, false, true, geometry).passOn);
  single.Key(hdx::ListKey::kSpace, false, true, geometry);  // ctrl space is a plain space here
  EXPECT_EQ(std::vector<long>{2}, Selected(single));
  // Shift is ignored here: the move selects row 3 alone.
  single.Key(hdx::ListKey::kDown, true, false, geometry);
  EXPECT_EQ(std::vector<long>{3}, Selected(single));
}

TEST(ListNavigation, RowIndicesFollowTheirRows) {
  struct Case {
    const char* name;
    void (*change)(ListNavigation&);
    std::vector<long> selected;
    long focus, anchor, dropTarget;
    long count;
  };
  // Before each change: 10 rows, 2 to 4 selected, focus 4, anchor 2, drop
  // target 6.
  const Case cases[] = {
      {"insert before them all", [](ListNavigation& n) { n.InsertRow(0); }, {3, 4, 5}, 5, 3, 7, 11},
      {"insert at the focus", [](ListNavigation& n) { n.InsertRow(4); }, {2, 3, 5}, 5, 2, 7, 11},
      {"insert after them all", [](ListNavigation& n) { n.InsertRow(8); }, {2, 3, 4}, 4, 2, 6, 11},
      {"insert past the end", [](ListNavigation& n) { n.InsertRow(99); }, {2, 3, 4}, 4, 2, 6, 11},
      {"erase before them all", [](ListNavigation& n) { n.EraseRow(0); }, {1, 2, 3}, 3, 1, 5, 9},
      {"erase the focused row", [](ListNavigation& n) { n.EraseRow(4); }, {2, 3}, -1, 2, 5, 9},
      {"erase the drop target", [](ListNavigation& n) { n.EraseRow(6); }, {2, 3, 4}, 4, 2, -1, 9},
      {"erase a row the list lacks", [](ListNavigation& n) { n.EraseRow(10); }, {2, 3, 4}, 4, 2, 6, 10},
      {"reverse", [](ListNavigation& n) { EXPECT_TRUE(n.Reorder({9, 8, 7, 6, 5, 4, 3, 2, 1, 0})); }, {5, 6, 7}, 5,
       7, 3, 10},
      {"not a reordering", [](ListNavigation& n) { EXPECT_FALSE(n.Reorder({0, 1})); }, {2, 3, 4}, 4, 2, 6, 10},
      {"fewer virtual rows", [](ListNavigation& n) { n.SetCount(4); }, {2, 3}, -1, 2, -1, 4},
      {"none", [](ListNavigation& n) { n.SetCount(0); }, {}, -1, -1, -1, 0},
      {"more virtual rows", [](ListNavigation& n) { n.SetCount(30); }, {2, 3, 4}, 4, 2, 6, 30},
  };
  // Inserting at or before a row moves it down one. Inserting after it, or past the end, moves
  // nothing and only adds to the count. Erasing before a row moves it up one. Erasing the focused
  // or drop-target row sets that to −1 and removes it from the selection. Reversing maps row r to
  // 9 − r: selection 2 to 4 becomes 5 to 7, focus 4 becomes 5, anchor 2 becomes 7 and drop target
  // 6 becomes 3. A list of the wrong size is refused and changes nothing. A smaller count drops
  // rows at or past it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListNavigation nav;
    nav.SetCount(10);
    // Click then shift click leave rows 2 to 4 selected, anchor 2 and focus 4.
    nav.Click(2, false, false);
    nav.Click(4, true, false);
    nav.SetDropTarget(6);
    c.change(nav);
    EXPECT_EQ(c.selected, Selected(nav));
    EXPECT_EQ(c.focus, nav.Focused());
    EXPECT_EQ(c.anchor, nav.Anchor());
    EXPECT_EQ(c.dropTarget, nav.DropTarget());
    EXPECT_EQ(c.count, nav.Count());
  }
}

TEST(ListNavigation, WhatTheOwnerSets) {
  ListNavigation nav;
  nav.SetCount(5);
  nav.SetFocused(3);
  nav.SetDropTarget(1);
  EXPECT_EQ(3, nav.Focused());
  EXPECT_EQ(1, nav.DropTarget());
  nav.SetFocused(5);  // rows the list lacks are no row
  nav.SetDropTarget(-4);
  EXPECT_EQ(-1, nav.Focused());
  EXPECT_EQ(-1, nav.DropTarget());
  // Row 7 is past the five rows, so only 1 and 3 end up selected.
  nav.Select(1, true);
  nav.Select(3, true);
  nav.Select(7, true);
  EXPECT_EQ((std::vector<long>{1, 3}), Selected(nav));
  nav.Select(1, false);
  EXPECT_EQ(std::vector<long>{3}, Selected(nav));
  nav.SelectAll();
  EXPECT_EQ(5, nav.Selection().SelectedCount());
  nav.ClearSelection();
  EXPECT_TRUE(nav.Selection().IsEmpty());
  EXPECT_EQ(-1, nav.Anchor());  // the owner's selecting sets no anchor
}

}  // namespace
