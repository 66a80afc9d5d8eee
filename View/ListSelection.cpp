/*
 * Stores the selected rows as a Boost.ICL interval_set behind a private Runs struct, so the header
 * need not include Boost. Every change keeps the runs inside 0..m_count - 1: the selection calls
 * clamp rows or ignore those outside, and SetCount trims the runs past a shrinking end. Inserting,
 * erasing and reordering rows build a fresh set and swap it in.
 */
#include "View/ListSelection.h"

#include <boost/icl/interval_set.hpp>

#include <algorithm>

namespace hdx {

namespace {

using Run = boost::icl::discrete_interval<long>;
using RunSet = boost::icl::interval_set<long>;

}  // namespace

struct ListSelection::Runs {
  RunSet set;
};

ListSelection::ListSelection() : m_runs(std::make_unique<Runs>()) {}
ListSelection::~ListSelection() = default;
ListSelection::ListSelection(ListSelection&&) noexcept = default;
ListSelection& ListSelection::operator=(ListSelection&&) noexcept = default;

void ListSelection::SetCount(long count) {
  count = std::max(count, 0L);
  // Drops the selection of the rows removed, [count, old count).
  if (count < m_count) m_runs->set -= Run::right_open(count, m_count);
  m_count = count;
}

bool ListSelection::IsSelected(long row) const {
  return row >= 0 && row < m_count && boost::icl::contains(m_runs->set, row);
}

bool ListSelection::IsEmpty() const { return m_runs->set.empty(); }

long ListSelection::SelectedCount() const { return static_cast<long>(boost::icl::cardinality(m_runs->set)); }

long ListSelection::NextSelected(long after) const {
  const long from = std::max(after, -1L) + 1;
  if (from >= m_count) return -1;
  const auto run = m_runs->set.lower_bound(Run::closed(from, from));  // the first run not wholly before `from`
  if (run == m_runs->set.end()) return -1;
  // A run that began before `from` but reaches it yields `from` itself.
  return std::max(boost::icl::first(*run), from);
}

void ListSelection::Select(long row, bool select) {
  if (row < 0 || row >= m_count) return;
  if (select) m_runs->set += row;
  else m_runs->set -= row;
}

void ListSelection::SelectRange(long first, long last) {
  const long from = std::max(std::min(first, last), 0L);
  // Clamps to the rows: with no rows, `to` is -1 and nothing is selected.
  const long to = std::min(std::max(first, last), m_count - 1);
  if (from <= to) m_runs->set += Run::closed(from, to);
}

void ListSelection::Clear() { m_runs->set.clear(); }

void ListSelection::InsertRow(long row) {
  row = std::clamp(row, 0L, m_count);
  RunSet moved;
  for (const Run& run : m_runs->set) {
    const long first = boost::icl::first(run), last = boost::icl::last(run);
    if (last < row) {
      moved += run;
    } else if (first >= row) {
      moved += Run::closed(first + 1, last + 1);
    } else {  // the new row splits the run
      moved += Run::closed(first, row - 1);
      // The run [3, 6] with a row inserted at 5 becomes [3, 4] and [6, 7]; row 5 stays unselected.
      moved += Run::closed(row + 1, last + 1);
    }
  }
  m_runs->set.swap(moved);
  ++m_count;
}

void ListSelection::EraseRow(long row) {
  if (row < 0 || row >= m_count) return;
  RunSet moved;
  for (const Run& run : m_runs->set) {
    const long first = boost::icl::first(run), last = boost::icl::last(run);
    // Runs after the row shift up one. The run that holds the row shrinks by one, or goes if it
    // was that row alone. Adding into the set merges runs that now touch: [1, 2] and [4, 5] with
    // row 3 erased become [1, 4].
    if (last < row) moved += run;
    else if (first > row) moved += Run::closed(first - 1, last - 1);
    else if (first < last) moved += Run::closed(first, last - 1);  // the run held the row
  }
  m_runs->set.swap(moved);
  --m_count;
}

bool ListSelection::Reorder(const std::vector<long>& from) {
  if (static_cast<long>(from.size()) != m_count) return false;
  std::vector<bool> seen(from.size(), false);
  for (long row : from) {
    // A row out of range or seen twice means `from` is no permutation, and the selection is left
    // as it was.
    if (row < 0 || row >= m_count || seen[static_cast<size_t>(row)]) return false;
    seen[static_cast<size_t>(row)] = true;
  }
  RunSet moved;
  for (size_t at = 0; at < from.size(); ++at) {
    // The set is rebuilt row by row, which costs one lookup per row however few the runs.
    if (boost::icl::contains(m_runs->set, from[at])) moved += static_cast<long>(at);
  }
  m_runs->set.swap(moved);
  return true;
}

}  // namespace hdx
