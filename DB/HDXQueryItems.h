// The saved search queries: a tree of named query texts kept for the whole
// run and shown under the navigator's node for saved queries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libfqx/core/fqx_module.h"

struct QueryItem {
  std::wstring name;
  std::wstring content;  // the query text; may hold line breaks
  int32_t id = 0;        // unique among the saved queries
  int32_t parentId = 0;  // the query it hangs under; 0 at the top level
};

namespace hdx {

// The list keeps the order of creation, so a child follows its parent.
// Ids are handed out from a counter that starts at 1. UI thread only.
class QueryItems : public fqx::FqxModuleObject {
 public:
  QueryItems() = default;

  const char* GetName() const override { return "hdx.QueryItems"; }

  // Copies the first query with `id` into `out`; false when none has it.
  bool FindQuery(int32_t id, QueryItem& out) const;
  // Appends a query with the next id and returns that id.
  int32_t AddQuery(const std::wstring& name, const std::wstring& content, int32_t parentId);
  // The first query with the record's id takes all four fields; nothing
  // when none has it.
  void UpdateQuery(const QueryItem& item);
  // Erases the first query with `id` and the whole subtree under it;
  // nothing when none has it.
  void RemoveQuery(int32_t id);
  // Erases every query under `parentId`, down to the last level.
  void RemoveChildQueries(int32_t parentId);

  // Replaces the list with queries read from a file, in file order, and
  // numbers them anew from 1: a stored id seen before gets the same new id
  // as the first query that had it, id 0 always a fresh one. Parent ids
  // follow their parents; one that names no stored query becomes 0, since a
  // stale number would hang the query under whichever query now has it.
  void ReplaceWithStored(std::vector<QueryItem> stored);

  const std::vector<QueryItem>& GetItems() const { return m_items; }
  int32_t GetNextId() const { return m_nextId; }

 private:
  int32_t TakeNextId();

  std::vector<QueryItem> m_items;
  int32_t m_nextId = 1;
};

}  // namespace hdx
