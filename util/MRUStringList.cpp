/*
 * Keeps a bounded, most-recent-first list of texts; a repeated text moves to the front and is
 * never stored twice.
 */
#include "util/MRUStringList.h"

#include <algorithm>

bool MRUStringList::SetCapacity(int capacity) {
  m_items.clear();
  m_items.shrink_to_fit();
  m_capacity = std::max(capacity, 0);
  return m_capacity > 0;
}

void MRUStringList::Add(const std::wstring& text) {
  if (m_capacity == 0) return;
  auto found = std::find(m_items.begin(), m_items.end(), text);
  if (found != m_items.end()) {
    // Rotating moves the match to the front and keeps the other texts in their order.
    std::rotate(m_items.begin(), found, found + 1);
    return;
  }
  if (m_items.size() >= static_cast<size_t>(m_capacity)) m_items.pop_back();
  m_items.insert(m_items.begin(), text);
}
