/*
 * Keeps the list's selection, focus, anchor and drop target in step as rows change and as clicks
 * and keys arrive. Row changes go to ListSelection first, and then the same shift is applied to
 * the three indices that RowMarks lists. User input runs through Click, MoveFocus or ToggleAt,
 * which change the selection and focus and fill a ListUserResult with what to redraw, reveal and
 * announce. Key turns a key into a target row using the layout in the ListGeometry it is given,
 * then hands that row to MoveFocus.
 */
#include "View/ListNavigation.h"

#include <algorithm>

namespace hdx {

void ListNavigation::SetCount(long count) {
  m_selection.SetCount(count);
  for (long* index : RowMarks()) {
    // A mark at or past the new end loses its row and becomes -1; marks below it are untouched.
    if (*index >= Count()) *index = -1;
  }
}

void ListNavigation::InsertRow(long row) {
  row = std::clamp(row, 0L, Count());
  m_selection.InsertRow(row);
  for (long* index : RowMarks()) {
    // A mark on the insertion point itself moves down along with its old row.
    if (*index >= row) ++*index;
  }
}

void ListNavigation::EraseRow(long row) {
  if (!Has(row)) return;
  m_selection.EraseRow(row);
  // A mark on the erased row is lost; marks below it move up one to stay on their rows.
  for (long* index : RowMarks()) {
    if (*index == row) *index = -1;
    else if (*index > row) --*index;
  }
}

bool ListNavigation::Reorder(const std::vector<long>& from) {
  if (!m_selection.Reorder(from)) return false;
  std::vector<long> to(from.size());
  // Inverts the permutation: from = {2, 0, 1} gives to = {1, 2, 0}, so a mark on old row 0 moves
  // to row 1. ListSelection has already checked that `from` holds each row once, so every index
  // here is in range.
  for (size_t at = 0; at < from.size(); ++at) to[static_cast<size_t>(from[at])] = static_cast<long>(at);
  for (long* index : RowMarks()) {
    if (*index >= 0) *index = to[static_cast<size_t>(*index)];
  }
  return true;
}

void ListNavigation::Select(long row, bool select) {
  if (!Has(row)) return;
  // Clearing first keeps a single-selection list at one selected row.
  if (select && m_singleSelection) m_selection.Clear();
  m_selection.Select(row, select);
}

void ListNavigation::SelectAll() {
  if (Count() == 0 || m_singleSelection) return;
  m_selection.SelectRange(0, Count() - 1);
}

void ListNavigation::SetFocused(long row) { m_focused = Has(row) ? row : -1; }

void ListNavigation::SetDropTarget(long row) { m_dropTarget = Has(row) ? row : -1; }

void ListNavigation::SelectOnly(long row) {
  m_selection.Clear();
  m_selection.Select(row, true);
  m_anchor = row;
}

void ListNavigation::SelectRangeFromAnchor(long row, bool keepOthers) {
  // Without an anchor, the range starts and ends at the clicked row, and that row becomes the
  // anchor.
  const long anchor = m_anchor >= 0 ? m_anchor : row;
  if (!keepOthers) m_selection.Clear();
  m_selection.SelectRange(anchor, row);
  m_anchor = anchor;
}

ListUserResult ListNavigation::Click(long row, bool shift, bool control) {
  ListUserResult result;
  if (!Has(row)) {
    // A click on empty space with a modifier down, or with nothing selected, changes nothing, and
    // the result stays all false.
    if (shift || control || m_selection.IsEmpty()) return result;
    m_selection.Clear();
    result.redraw = result.selectionChanged = true;
    return result;
  }
  if (m_singleSelection || (!shift && !control)) {
    SelectOnly(row);
  } else if (shift) {
    SelectRangeFromAnchor(row, control);
  } else {
    m_selection.Select(row, !m_selection.IsSelected(row));
    m_anchor = row;
  }
  result.focusMoved = m_focused != row;
  m_focused = row;
  result.reveal = result.redraw = result.selectionChanged = true;
  return result;
}

ListUserResult ListNavigation::RightClick(long row) {
  if (!Has(row)) return ListUserResult();
  if (!m_selection.IsSelected(row)) return Click(row, false, false);
  m_focused = row;
  ListUserResult result;
  // Only a redraw: the focus moves with no reveal and no announcement.
  result.redraw = true;
  return result;
}

ListUserResult ListNavigation::MoveFocus(long row, bool shift, bool control) {
  ListUserResult result;
  if (!Has(row)) return result;
  result.selectionChanged = true;
  if (shift && !m_singleSelection) {
    SelectRangeFromAnchor(row, control);
  } else if (!control || m_singleSelection) {
    SelectOnly(row);
  } else {
    result.selectionChanged = false;  // Ctrl moves the focus alone
  }
  result.focusMoved = m_focused != row;
  m_focused = row;
  result.reveal = result.redraw = true;
  return result;
}

ListUserResult ListNavigation::ToggleAt(long row) {
  ListUserResult result;
  if (!Has(row)) return result;
  m_selection.Select(row, !m_selection.IsSelected(row));
  m_focused = m_anchor = row;
  result.redraw = result.selectionChanged = true;
  return result;
}

ListUserResult ListNavigation::Key(ListKey key, bool shift, bool control, const ListGeometry& geometry) {
  ListUserResult result;
  if (Count() == 0) {
    result.passOn = true;
    return result;
  }
  // Without a focus, moves are reckoned from row 0.
  const long focus = std::max(m_focused, 0L);
  const long perLine = geometry.RowsPerLine();
  // A page is the whole lines shown times the rows per line: 3 lines of 4 cells make 12 rows, so
  // PageDown from row 5 targets 17 before it is clamped to the last row.
  const long page = std::max(1, geometry.FullLinesShown()) * perLine;
  const bool report = geometry.mode == ListViewMode::Report;
  long target = focus;
  switch (key) {
    case ListKey::kUp: target = focus - perLine; break;
    case ListKey::kDown: target = focus + perLine; break;
    case ListKey::kPageUp: target = focus - page; break;
    case ListKey::kPageDown: target = focus + page; break;
    case ListKey::kHome: target = 0; break;
    case ListKey::kEnd: target = Count() - 1; break;
    case ListKey::kLeft:
      if (report) {
        result.scrollBy = -kListHorizontalStep;
        return result;
      }
      target = focus - 1;
      break;
    case ListKey::kRight:
      if (report) {
        result.scrollBy = kListHorizontalStep;
        return result;
      }
      target = focus + 1;
      break;
    case ListKey::kSpace:
      if (control && !m_singleSelection) return ToggleAt(focus);
      return Click(focus, false, false);
    case ListKey::kEnter:
      result.activated = m_focused;
      return result;
    case ListKey::kLetterA:
      if (!control || m_singleSelection) {
        result.passOn = true;
        return result;
      }
      SelectAll();
      result.redraw = result.selectionChanged = true;
      return result;
    case ListKey::kOther:
      result.passOn = true;
      return result;
  }
  // With no focus yet, any move except Home or End lands on row 0 rather than on a row reckoned
  // from it.
  if (m_focused < 0 && key != ListKey::kHome && key != ListKey::kEnd) target = 0;
  return MoveFocus(std::clamp(target, 0L, Count() - 1), shift, control);
}

}  // namespace hdx
