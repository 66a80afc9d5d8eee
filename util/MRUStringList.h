// A list of at most capacity texts, most recent first: the search history.
// A new list has capacity 0 and keeps nothing. User-interface thread only.
#pragma once

#include <string>
#include <vector>

class MRUStringList {
 public:
  MRUStringList() = default;

  // Drops every text and sets the capacity; 0 (or less) keeps nothing and
  // gives false. Room is taken as texts arrive, not up front.
  bool SetCapacity(int capacity);
  int GetCapacity() const { return m_capacity; }

  // Puts `text` first. An equal text (exact, case-sensitive) moves to the
  // front; otherwise, with the list full, the oldest text goes.
  void Add(const std::wstring& text);

  int GetCount() const { return static_cast<int>(m_items.size()); }
  // Most recent first.
  const std::vector<std::wstring>& Items() const { return m_items; }

 private:
  std::vector<std::wstring> m_items;
  int m_capacity = 0;
};
