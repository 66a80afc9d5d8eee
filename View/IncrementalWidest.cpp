#include "View/IncrementalWidest.h"

#include <algorithm>

namespace hdx {

void IncrementalWidest::Start(long rows) {
  m_rows = std::max(0L, rows);
  m_next = 0;
  m_widest = -1;
}

void IncrementalWidest::Stop() { m_next = -1; }

bool IncrementalWidest::Step(const Measure& measure, std::chrono::steady_clock::duration budget) {
  if (m_next < 0) return false;
  // The clock is read once per slice of rows: a measurement is short.
  constexpr long kSlice = 32;
  const auto until = std::chrono::steady_clock::now() + budget;
  while (m_next < m_rows) {
    const long end = std::min(m_rows, m_next + kSlice);
    for (; m_next < end; ++m_next) m_widest = std::max(m_widest, measure(m_next));
    if (std::chrono::steady_clock::now() >= until) break;
  }
  return m_next == m_rows;
}

}  // namespace hdx
