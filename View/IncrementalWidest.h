// The widest of a list's texts, measured a slice at a time so that a long
// list never holds up the UI thread: Start for the rows, then Step until it
// answers true (the caller runs the later steps when the thread is idle).
// The caller restarts it whenever the rows change.
#pragma once

#include <chrono>
#include <functional>

namespace hdx {

class IncrementalWidest {
 public:
  using Measure = std::function<int(long row)>;

  // Forgets what was measured; `rows` rows to measure.
  void Start(long rows);
  void Stop();
  // Measures on from the next row until `budget` has passed (at least a
  // few rows) or every row is measured; true when every row is.
  bool Step(const Measure& measure, std::chrono::steady_clock::duration budget);
  // Every row at once when the first slice says they fit in `budget`;
  // otherwise that slice alone, the rest left to later steps. True when
  // every row is measured.
  bool StepAllIfWithin(const Measure& measure, std::chrono::steady_clock::duration budget);
  // Started and not yet through every row.
  bool Running() const { return m_next >= 0 && m_next < m_rows; }
  // Every one of `rows` rows is measured.
  bool Finished(long rows) const { return m_next >= 0 && m_next == m_rows && m_rows == rows; }
  long Rows() const { return m_rows; }
  // The widest so far; -1 without rows.
  int Widest() const { return m_widest; }

 private:
  long m_rows = 0;
  long m_next = -1;  // -1: stopped
  int m_widest = -1;
};

}  // namespace hdx
