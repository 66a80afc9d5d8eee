// The selected rows of a list, kept as runs of rows so that selecting a
// million rows costs one run. The rows are 0 to Count() - 1; no other row is
// ever selected. One thread at a time.
#pragma once

#include <memory>
#include <vector>

namespace hdx {

class ListSelection {
 public:
  ListSelection();
  ~ListSelection();
  ListSelection(ListSelection&&) noexcept;
  ListSelection& operator=(ListSelection&&) noexcept;

  long Count() const { return m_count; }
  // Rows from `count` on lose their selection; rows that come in are not
  // selected. A negative count counts as none.
  void SetCount(long count);

  bool IsSelected(long row) const;
  bool IsEmpty() const;
  long SelectedCount() const;
  // The first selected row after `after` (-1: from the start); -1 if none.
  long NextSelected(long after) const;

  // Rows the list does not have are left alone.
  void Select(long row, bool select);
  // From `first` to `last` inclusive, in either order.
  void SelectRange(long first, long last);
  void Clear();

  // An unselected row comes in at `row` (clamped to 0..Count()); the rows
  // from there on move down one.
  void InsertRow(long row);
  // The rows after `row` move up one; a row the list does not have is
  // ignored.
  void EraseRow(long row);
  // Row `from[at]` becomes row `at`, selection and all. False, and nothing
  // changes, unless `from` holds every row once.
  bool Reorder(const std::vector<long>& from);

 private:
  struct Runs;
  std::unique_ptr<Runs> m_runs;
  long m_count = 0;
};

}  // namespace hdx
