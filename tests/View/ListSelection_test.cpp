/*
 * Tests a row selection kept as runs of selected rows over a list of Count rows. It covers single
 * rows and ranges clamped to that count, count changes, rows inserted and erased under the
 * selection, and reordering. A long random script checks it against a plain vector of flags. Rows
 * lists the selection by walking NextSelected, and Make sets the count before it selects anything.
 */
#include "View/ListSelection.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using hdx::ListSelection;

std::vector<long> Rows(const ListSelection& s) {
  std::vector<long> rows;
  // Starting from -1 asks for the first selected row, and the walk stops at the -1 that
  // NextSelected returns when no selected row follows.
  for (long row = s.NextSelected(-1); row >= 0; row = s.NextSelected(row)) rows.push_back(row);
  return rows;
}

// The count comes first, because a row at or past the count cannot be selected.
ListSelection Make(long count, std::initializer_list<long> selected) {
  ListSelection s;
  s.SetCount(count);
  for (long row : selected) s.Select(row, true);
  return s;
}

TEST(ListSelection, SelectAndRanges) {
  ListSelection s = Make(10, {});
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(-1, s.NextSelected(-1));
  // The range is inclusive at both ends, so 6 down to 3 selects four rows.
  s.SelectRange(6, 3);  // either order
  EXPECT_EQ((std::vector<long>{3, 4, 5, 6}), Rows(s));
  s.Select(4, false);
  s.Select(8, true);
  EXPECT_EQ((std::vector<long>{3, 5, 6, 8}), Rows(s));
  EXPECT_EQ(4, s.SelectedCount());
  EXPECT_EQ(5, s.NextSelected(3));
  EXPECT_EQ(-1, s.NextSelected(8));
  EXPECT_EQ(3, s.NextSelected(-7));  // anything before the start means from the start

  // Rows the list does not have stay unselected.
  s.Select(10, true);
  s.Select(-1, true);
  // Ranges are clipped to the list: -5..1 selects rows 0 and 1, and 9..40 selects only row 9.
  s.SelectRange(-5, 1);
  s.SelectRange(9, 40);
  EXPECT_EQ((std::vector<long>{0, 1, 3, 5, 6, 8, 9}), Rows(s));
  EXPECT_FALSE(s.IsSelected(10));
  EXPECT_FALSE(s.IsSelected(-1));
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
  // Clear empties the selection but keeps the row count.
  EXPECT_EQ(10, s.Count());
}

TEST(ListSelection, AMillionRowsAreOneRun) {
  ListSelection s = Make(1000000, {});
  s.SelectRange(0, 999999);
  EXPECT_EQ(1000000, s.SelectedCount());
  // Deselecting one row in the middle of a single million-row run leaves 999999 rows selected, and
  // NextSelected skips over the hole.
  s.Select(123456, false);
  EXPECT_EQ(999999, s.SelectedCount());
  EXPECT_FALSE(s.IsSelected(123456));
  EXPECT_EQ(123457, s.NextSelected(123455));
  EXPECT_TRUE(s.IsSelected(999999));
}

TEST(ListSelection, CountChanges) {
  ListSelection s = Make(10, {2, 7, 8, 9});
  // Shrinking to 8 drops rows 8 and 9. Growing to 12 adds rows 8..11 unselected, which is why 12
  // and not 20 rows stay selected after the next grow.
  s.SetCount(8);
  EXPECT_EQ((std::vector<long>{2, 7}), Rows(s));
  s.SetCount(12);  // the rows that come in are not selected
  EXPECT_EQ((std::vector<long>{2, 7}), Rows(s));
  s.SelectRange(0, 11);
  s.SetCount(20);
  EXPECT_EQ(12, s.SelectedCount());
  s.SetCount(-3);
  EXPECT_EQ(0, s.Count());
  EXPECT_TRUE(s.IsEmpty());
}

TEST(ListSelection, RowsComeAndGo) {
  struct Case {
    const char* name;
    std::vector<long> before;
    bool insert;
    long row;
    std::vector<long> after;
  };
  // An insert at row r moves every selected row at or after r up by one, so inserting at 4 into
  // {3,4,5} gives {3,5,6}. An erase moves later rows down and drops the erased row's own
  // selection.
  const Case cases[] = {
      {"insert before a run", {3, 4}, true, 1, {4, 5}},
      {"insert inside a run splits it", {3, 4, 5}, true, 4, {3, 5, 6}},
      {"insert at a run's start", {3, 4}, true, 3, {4, 5}},
      {"insert after every run", {3, 4}, true, 6, {3, 4}},
      {"insert at the end", {9}, true, 10, {9}},
      {"insert past the end lands at the end", {9}, true, 40, {9}},
      {"erase before a run", {3, 4}, false, 0, {2, 3}},
      {"erase inside a run", {3, 4, 5}, false, 4, {3, 4}},
      {"erase a run of one", {3, 6}, false, 3, {5}},
      {"erase joins the runs around it", {3, 5}, false, 4, {3, 4}},
      {"erase a row the list lacks", {3}, false, 10, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListSelection s = Make(10, {});
    for (long row : c.before) s.Select(row, true);
    if (c.insert) s.InsertRow(c.row);
    else s.EraseRow(c.row);
    EXPECT_EQ(c.after, Rows(s));
    // Every insert adds a row, even one asked for past the end, but an erase shortens the list
    // only for a row in 0..9.
    const bool counted = c.insert || (c.row >= 0 && c.row < 10);
    EXPECT_EQ(c.insert ? 11 : (counted ? 9 : 10), s.Count());
  }
}

TEST(ListSelection, ReorderCarriesTheSelection) {
  ListSelection s = Make(4, {0, 3});
  // Entry i names the old row that moves to position i, so old row 3 becomes row 0 and old row 0
  // becomes row 2. A list that is too short, repeats a row, or holds a row out of range returns
  // false and leaves the selection unchanged.
  EXPECT_TRUE(s.Reorder({3, 1, 0, 2}));  // old row 3 first, old row 0 third
  EXPECT_EQ((std::vector<long>{0, 2}), Rows(s));
  // Not a reordering of every row: nothing changes.
  EXPECT_FALSE(s.Reorder({0, 1, 2}));
  EXPECT_FALSE(s.Reorder({0, 0, 1, 2}));
  EXPECT_FALSE(s.Reorder({0, 1, 2, 4}));
  EXPECT_FALSE(s.Reorder({0, 1, 2, -1}));
  EXPECT_EQ((std::vector<long>{0, 2}), Rows(s));
}

// The runs against a plain vector of flags, over a long scripted mix of
// every change.
TEST(ListSelection, AgreesWithAPlainVector) {
  // A fixed seed makes a failing step repeat on every run.
  std::mt19937 random(20240611);
  ListSelection s;
  std::vector<bool> flags;
  s.SetCount(40);
  flags.assign(40, false);
  auto pick = [&](long below) { return below <= 0 ? 0L : static_cast<long>(random() % static_cast<unsigned>(below)); };
  for (int step = 0; step < 3000; ++step) {
    const long count = static_cast<long>(flags.size());
    // a and b run from -1 to count, so each change also tries one row before the list and one row
    // past it.
    const long a = pick(count + 2) - 1, b = pick(count + 2) - 1;
    switch (random() % 7) {
      case 0:
      case 1:
        s.Select(a, true);
        if (a >= 0 && a < count) flags[static_cast<size_t>(a)] = true;
        break;
      case 2:
        s.Select(a, false);
        if (a >= 0 && a < count) flags[static_cast<size_t>(a)] = false;
        break;
      case 3:
        s.SelectRange(a, b);
        // The model clips the range to 0..count-1, as SelectRange does.
        for (long row = std::max(std::min(a, b), 0L); row <= std::min(std::max(a, b), count - 1); ++row)
          flags[static_cast<size_t>(row)] = true;
        break;
      case 4:
        s.InsertRow(std::max(a, 0L));
        // An insert past the end is placed at the end, as in the "insert past the end" case.
        flags.insert(flags.begin() + std::min(std::max(a, 0L), count), false);
        break;
      case 5:
        s.EraseRow(a);
        if (a >= 0 && a < count) flags.erase(flags.begin() + a);
        break;
      case 6:
        // Clear is rare so that the runs have time to grow between clears.
        if (random() % 20 == 0) {
          s.Clear();
          flags.assign(flags.size(), false);
        }
        break;
    }
    // ASSERT stops at the first step that disagrees, so the message names the step that broke.
    ASSERT_EQ(static_cast<long>(flags.size()), s.Count()) << "step " << step;
    std::vector<long> expected;
    for (size_t row = 0; row < flags.size(); ++row) {
      if (flags[row]) expected.push_back(static_cast<long>(row));
    }
    ASSERT_EQ(expected, Rows(s)) << "step " << step;
    ASSERT_EQ(static_cast<long>(expected.size()), s.SelectedCount()) << "step " << step;
    ASSERT_EQ(expected.empty(), s.IsEmpty()) << "step " << step;
  }
}

}  // namespace
