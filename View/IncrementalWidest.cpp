#include "View/IncrementalWidest.h"

#include <algorithm>

namespace hdx {

namespace {

// The clock is read once per slice of rows: a measurement is short.
constexpr long kSlice = 32;

}  // namespace

void IncrementalWidest::Start(long rows) {
  m_rows = std::max(0L, rows);
  m_next = 0;
  m_widest = -1;
}

void IncrementalWidest::Stop() { m_next = -1; }

bool IncrementalWidest::Step(const Measure& measure, std::chrono::steady_clock::duration budget) {
  if (m_next < 0) return false;
  const auto until = std::chrono::steady_clock::now() + budget;
  while (m_next < m_rows) {
    const long end = std::min(m_rows, m_next + kSlice);
    for (; m_next < end; ++m_next) m_widest = std::max(m_widest, measure(m_next));
    if (std::chrono::steady_clock::now() >= until) break;
  }
  return m_next == m_rows;
}

bool IncrementalWidest::StepAllIfWithin(const Measure& measure, std::chrono::steady_clock::duration budget) {
  if (m_next < 0) return false;
  const auto start = std::chrono::steady_clock::now();
  const long first = m_next;
  const long end = std::min(m_rows, m_next + kSlice);
  for (; m_next < end; ++m_next) m_widest = std::max(m_widest, measure(m_next));
  if (m_next == m_rows) return true;
  const auto spent = std::chrono::steady_clock::now() - start;
  // The rows left, at the first slice's pace, must end within the budget;
  // measuring them in part would only hold up the rows' first showing.
  if (spent * (m_rows - first) > budget * (m_next - first)) return false;
  return Step(measure, budget - spent);
}

}  // namespace hdx
