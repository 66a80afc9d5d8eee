#include "View/ListNavigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hdx::ListNavigation;
using hdx::ListUserResult;

std::vector<long> Selected(const ListNavigation& nav) {
  std::vector<long> rows;
  for (long row = nav.Selection().NextSelected(-1); row >= 0; row = nav.Selection().NextSelected(row))
    rows.push_back(row);
  return rows;
}

// What a result asks of the list, one letter each: v reveal the focused
// row, d redraw, f announce the focus, s announce the selection.
std::string Asks(const ListUserResult& r) {
  std::string letters;
  if (r.reveal) letters += 'v';
  if (r.redraw) letters += 'd';
  if (r.focusMoved) letters += 'f';
  if (r.selectionChanged) letters += 's';
  return letters;
}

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
  RunSteps(nav, {
      {"click", Do::kClick, 7, false, false, {7}, 7, 7, "vdfs"},
      {"shift and ctrl click", Do::kClick, 9, true, true, {9}, 9, 9, "vdfs"},
      {"shift move", Do::kMove, 12, true, false, {12}, 12, 12, "vdfs"},
      {"ctrl move", Do::kMove, 13, false, true, {13}, 13, 13, "vdfs"},
  });
  nav.SelectAll();
  EXPECT_EQ(std::vector<long>{13}, Selected(nav));
  nav.Select(2, true);  // the owner's selecting replaces the row too
  EXPECT_EQ(std::vector<long>{2}, Selected(nav));
}

TEST(ListNavigation, FocusMoves) {
  ListNavigation nav;
  nav.SetCount(20);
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
  nav.Click(3, false, false);
  nav.Click(5, true, false);
  RunSteps(nav, {
      {"in the selection: it stays, the focus moves", Do::kRightClick, 4, false, false, {3, 4, 5}, 4, 3, "d"},
      {"below the rows: nothing", Do::kRightClick, -1, false, false, {3, 4, 5}, 4, 3, ""},
      {"outside the selection: a plain click", Do::kRightClick, 9, false, false, {9}, 9, 9, "vdfs"},
  });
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListNavigation nav;
    nav.SetCount(10);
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
