// The rows of the owner-drawn list as the user moves among them, without the
// window: the row count, the selection, the focused row, the anchor a Shift
// range starts from and the drop target (-1: no row). Each of these row
// indices follows its row when rows come in, go or are reordered. The list
// forwards clicks and keys here and shows and announces what comes back.
// One thread at a time.
#pragma once

#include <array>
#include <vector>

#include "View/ListGeometry.h"
#include "View/ListSelection.h"

namespace hdx {

// The keys the list acts on; the window maps its key codes to these.
// kLetterA: the A key, which selects every row with Ctrl.
enum class ListKey { kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kLeft, kRight, kSpace, kEnter, kLetterA, kOther };

// What the user's click or key did, for the list to carry out in this
// order: bring the focused row into view, redraw, announce the new focus,
// the selection, then the row the user opened; then scroll sideways.
struct ListUserResult {
  bool reveal = false;
  bool redraw = false;
  bool focusMoved = false;
  bool selectionChanged = false;
  long activated = -1;
  int scrollBy = 0;     // pixels
  bool passOn = false;  // a key the list has no use for
  bool operator==(const ListUserResult&) const = default;
};

class ListNavigation {
 public:
  long Count() const { return m_selection.Count(); }
  // Virtual rows: the count alone. Indices past the new end become -1.
  void SetCount(long count);
  // Stored rows: one comes in at `row` (clamped to 0..Count()), unselected.
  void InsertRow(long row);
  // A row the list does not have is ignored.
  void EraseRow(long row);
  // Row `from[at]` becomes row `at`. False, and nothing changes, unless
  // `from` holds every row once.
  bool Reorder(const std::vector<long>& from);

  // What the owner sets; nothing is announced. Rows the list does not have
  // are ignored (focus and drop target become -1).
  bool IsSelected(long row) const { return m_selection.IsSelected(row); }
  const ListSelection& Selection() const { return m_selection; }
  // Selecting a row of a single-selection list deselects the others.
  void Select(long row, bool select);
  // Not in a single-selection list.
  void SelectAll();
  void ClearSelection() { m_selection.Clear(); }
  bool IsSingleSelection() const { return m_singleSelection; }
  void SetSingleSelection(bool single) { m_singleSelection = single; }
  long Focused() const { return m_focused; }
  void SetFocused(long row);
  long Anchor() const { return m_anchor; }
  long DropTarget() const { return m_dropTarget; }
  void SetDropTarget(long row);

  // A left click on `row`; -1 is below the rows, which clears the
  // selection unless Shift or Ctrl is down. Alone it selects the row only;
  // Shift selects from the anchor to it (keeping the others with Ctrl);
  // Ctrl flips it. A single-selection list ignores both keys.
  ListUserResult Click(long row, bool shift, bool control);
  // A right click keeps a selection the row is in and moves the focus to
  // it; on any other row it is a plain click.
  ListUserResult RightClick(long row);
  // The focus moves to `row` as an arrow key moves it: alone it selects the
  // row only, with Shift from the anchor to it (keeping the others with
  // Ctrl), with Ctrl alone the selection stays.
  ListUserResult MoveFocus(long row, bool shift, bool control);
  // Ctrl+Space: the row's selection flips and it becomes focus and anchor.
  ListUserResult ToggleAt(long row);
  // A key pressed in the list, laid out as `geometry` says. The arrow and
  // page keys, Home and End move the focus as MoveFocus does, by a line,
  // a cell or a page of whole lines, staying within the rows; the first
  // move of a list without a focus lands on the first row. Left and Right
  // scroll a report sideways. Space clicks the focused row (flips it with
  // Ctrl), Enter opens it, Ctrl+A selects every row. An empty list passes
  // every key on.
  ListUserResult Key(ListKey key, bool shift, bool control, const ListGeometry& geometry);

 private:
  void SelectOnly(long row);
  void SelectRangeFromAnchor(long row, bool keepOthers);
  bool Has(long row) const { return row >= 0 && row < Count(); }
  // The row indices that follow their rows.
  std::array<long*, 3> RowMarks() { return {&m_focused, &m_anchor, &m_dropTarget}; }

  ListSelection m_selection;
  long m_focused = -1;
  long m_anchor = -1;
  long m_dropTarget = -1;
  bool m_singleSelection = false;
};

}  // namespace hdx
