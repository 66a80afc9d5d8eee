/*
 * Keeps the saved queries as a flat vector in which each entry points at its parent by id, and
 * hands out ids from a counter. Lookups, updates and removals scan for the first entry with a
 * given id, and RemoveQuery then sweeps away every descendant through RemoveChildQueries.
 * ReplaceWithStored swaps in a list read from a file and renumbers ids and parent ids together
 * from 1, so the counter and the list agree afterwards.
 */
#include "DB/HDXQueryItems.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace hdx {

int32_t QueryItems::TakeNextId() {
  const int32_t id = m_nextId;
  // Wraps instead of overflowing; billions of queries are not expected.
  m_nextId = static_cast<int32_t>(static_cast<uint32_t>(m_nextId) + 1);
  return id;
}

bool QueryItems::FindQuery(int32_t id, QueryItem& out) const {
  auto it = std::find_if(m_items.begin(), m_items.end(), [id](const QueryItem& q) { return q.id == id; });
  if (it == m_items.end()) return false;
  out = *it;
  return true;
}

int32_t QueryItems::AddQuery(const std::wstring& name, const std::wstring& content, int32_t parentId) {
  QueryItem item;
  item.name = name;
  item.content = content;
  item.id = TakeNextId();
  item.parentId = parentId;
  m_items.push_back(std::move(item));
  return m_items.back().id;
}

void QueryItems::UpdateQuery(const QueryItem& item) {
  auto it = std::find_if(m_items.begin(), m_items.end(),
                         [&item](const QueryItem& q) { return q.id == item.id; });
  if (it != m_items.end()) *it = item;
}

void QueryItems::RemoveQuery(int32_t id) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [id](const QueryItem& q) { return q.id == id; });
  if (it == m_items.end()) return;
  m_items.erase(it);
  RemoveChildQueries(id);
}

void QueryItems::RemoveChildQueries(int32_t parentId) {
  // Everything reachable from `parentId` through parent ids, found without
  // recursion and in one sweep over the list: a file may nest queries
  // arbitrarily deep, or in a cycle.
  std::unordered_multimap<int32_t, size_t> children;
  // The indices are taken before anything is erased, and the list is compacted only after the
  // walk, so they stay valid throughout.
  for (size_t i = 0; i < m_items.size(); ++i) children.emplace(m_items[i].parentId, i);
  std::vector<bool> doomed(m_items.size(), false);
  // The visited set stops a cycle: with query 1 under 2 and 2 under 1, removing under 1 dooms 2
  // and then 1, and 1 is not walked twice.
  std::unordered_set<int32_t> visited{parentId};
  std::vector<int32_t> parents{parentId};
  while (!parents.empty()) {
    const int32_t parent = parents.back();
    parents.pop_back();
    auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it) {
      doomed[it->second] = true;
      if (visited.insert(m_items[it->second].id).second) parents.push_back(m_items[it->second].id);
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (doomed[i]) continue;
    if (kept != i) m_items[kept] = std::move(m_items[i]);
    ++kept;
  }
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(kept), m_items.end());
}

void QueryItems::ReplaceWithStored(std::vector<QueryItem> stored) {
  m_items = std::move(stored);
  m_nextId = 1;
  std::unordered_map<int32_t, int32_t> renumbered;
  for (QueryItem& q : m_items) {
    if (q.id == 0) {
      q.id = TakeNextId();
      continue;
    }
    // Example: stored ids 5, 0, 5, 9 become 1, 2, 1, 3; a parent id of 9 then becomes 3, and one
    // of 7 becomes 0.
    auto [it, added] = renumbered.try_emplace(q.id, 0);
    if (added) it->second = TakeNextId();
    q.id = it->second;
  }
  for (QueryItem& q : m_items) {
    if (q.parentId == 0) continue;
    auto it = renumbered.find(q.parentId);
    q.parentId = it == renumbered.end() ? 0 : it->second;
  }
}

}  // namespace hdx
