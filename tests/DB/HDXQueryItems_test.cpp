/*
 * Tests for QueryItems, the list of saved queries linked into a tree by parentId. AddQuery hands
 * out rising ids from a counter that GetNextId reads. FindQuery and UpdateQuery act on the first
 * entry with a given id. RemoveQuery deletes an entry and everything hanging under it.
 * ReplaceWithStored swaps in a loaded list after renumbering its ids and rewriting parents to
 * match. Tree flattens the list so one expectation checks order, ids and parents together. The
 * stored lists include repeated ids, cycles and parents that no query has, which pins down what
 * each operation does with such input.
 */
#include "DB/HDXQueryItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hdx {
namespace {

// "id<parent:name" per query, in list order.
std::vector<std::string> Tree(const QueryItems& items) {
  std::vector<std::string> out;
  for (const QueryItem& q : items.GetItems())
    out.push_back(std::to_string(q.id) + "<" + std::to_string(q.parentId) + ":" +
                  std::string(q.name.begin(), q.name.end()));
  return out;
}

// Builds a query with a chosen id and parent, as a file would give it, so ReplaceWithStored can
// receive ids that AddQuery would never produce. Content is fixed because no test here looks at
// it.
QueryItem Stored(const wchar_t* name, int32_t id, int32_t parentId) {
  QueryItem q;
  q.name = name;
  q.content = L"q";
  q.id = id;
  q.parentId = parentId;
  return q;
}

TEST(QueryItems, HandsOutIdsFromOne) {
  QueryItems items;
  EXPECT_STREQ(items.GetName(), "hdx.QueryItems");
  // Looking a module up by its own name returns the list itself.
  EXPECT_EQ(items.FindModule("hdx.QueryItems"), &items);
  // Ids start at 1. A parent of 0 puts the query at the top of the tree.
  EXPECT_EQ(items.AddQuery(L"a", L"x", 0), 1);
  EXPECT_EQ(items.AddQuery(L"b", L"y\r\nz", 1), 2);
  // Two queries have taken ids 1 and 2, so the counter stands at 3.
  EXPECT_EQ(items.GetNextId(), 3);
  QueryItem found;
  ASSERT_TRUE(items.FindQuery(2, found));
  EXPECT_EQ(found.name, L"b");
  EXPECT_EQ(found.content, L"y\r\nz");
  EXPECT_EQ(found.parentId, 1);
  EXPECT_FALSE(items.FindQuery(3, found));
  EXPECT_EQ(found.name, L"b");  // untouched when nothing is found
}

TEST(QueryItems, UpdateTakesEveryFieldOfTheFirstMatch) {
  QueryItems items;
  // Both stored ids of 7 are renumbered to the same new id, 1.
  items.ReplaceWithStored({Stored(L"a", 7, 0), Stored(L"b", 7, 0)});
  QueryItem renamed = Stored(L"renamed", 1, 0);
  renamed.content = L"new";
  // Matches on id 1. Name and content of the first entry are replaced, and the second entry with
  // id 1 is left alone.
  items.UpdateQuery(renamed);
  EXPECT_EQ(Tree(items), (std::vector<std::string>{"1<0:renamed", "1<0:b"}));
  EXPECT_EQ(items.GetItems()[0].content, L"new");
  // An id no entry has changes nothing and adds nothing.
  items.UpdateQuery(Stored(L"nobody", 42, 0));
  EXPECT_EQ(Tree(items), (std::vector<std::string>{"1<0:renamed", "1<0:b"}));
}

TEST(QueryItems, RemoveTakesTheWholeSubtreeButNotOrphans) {
  QueryItems items;
  items.AddQuery(L"root", L"q", 0);    // 1
  items.AddQuery(L"child", L"q", 1);   // 2
  items.AddQuery(L"grand", L"q", 2);   // 3
  items.AddQuery(L"great", L"q", 3);   // 4
  items.AddQuery(L"other", L"q", 0);   // 5
  items.AddQuery(L"orphan", L"q", 99);  // 6, its parent long gone
  items.AddQuery(L"child2", L"q", 1);  // 7
  // Removing an id that no entry has is a no-op.
  items.RemoveQuery(42);
  EXPECT_EQ(Tree(items).size(), 7u);
  // Ids 2 and 7 go as children of 1, then 3 and 4 down the chain. Id 5 is at the top and id 6's
  // parent 99 never existed, so both stay.
  items.RemoveQuery(1);
  EXPECT_EQ(Tree(items), (std::vector<std::string>{"5<0:other", "6<99:orphan"}));
  // Removal does not give ids back; the next AddQuery would still get 8.
  EXPECT_EQ(items.GetNextId(), 8);
}

TEST(QueryItems, RemoveReachesOnlyTheFirstOfTwoEqualIds) {
  QueryItems items;
  // Stored ids 3, 3 and 8 become 1, 1 and 2, and c's parent 3 becomes 1.
  items.ReplaceWithStored({Stored(L"a", 3, 0), Stored(L"b", 3, 0), Stored(L"c", 8, 3)});
  EXPECT_EQ(Tree(items), (std::vector<std::string>{"1<0:a", "1<0:b", "2<1:c"}));
  items.RemoveQuery(1);
  // The children of id 1 go with the first; the second keeps its place.
  EXPECT_EQ(Tree(items), (std::vector<std::string>{"1<0:b"}));
}

TEST(QueryItems, RemoveEndsOnCyclesAndDeepChains) {
  QueryItems items;
  // a and b are each other's parent, and self is its own parent. Their ids are already 1 to 4, so
  // renumbering keeps them.
  items.ReplaceWithStored({Stored(L"a", 1, 2), Stored(L"b", 2, 1), Stored(L"self", 3, 3), Stored(L"c", 4, 0)});
  // b goes as a child of 1, and a would be b's child again; removal must stop instead of circling.
  items.RemoveQuery(1);
  EXPECT_EQ(Tree(items), (std::vector<std::string>{"3<3:self", "4<0:c"}));
  items.RemoveQuery(3);
  EXPECT_EQ(Tree(items), (std::vector<std::string>{"4<0:c"}));

  // A chain as deep as a file may make it, far beyond what recursion takes.
  std::vector<QueryItem> chain;
  // Each node is the parent of the next, so the whole chain hangs under id 1.
  for (int32_t i = 1; i <= 200000; ++i) chain.push_back(Stored(L"n", i, i - 1));
  items.ReplaceWithStored(std::move(chain));
  // After 200000 stored ids the counter gives 200001.
  items.AddQuery(L"last", L"q", 0);
  items.RemoveQuery(1);
  EXPECT_EQ(Tree(items), (std::vector<std::string>{"200001<0:last"}));
}

TEST(QueryItems, StoredQueriesAreNumberedAnew) {
  // Label, stored input, expected tree after renumbering, and the counter after it.
  struct Case {
    const char* what;
    std::vector<QueryItem> stored;
    std::vector<std::string> tree;
    int32_t nextId;
  };
  // In the child-first case, c's stored parent 8 becomes 2 although p comes later in the list.
  const Case kCases[] = {
      {"gaps close, parents follow",
       {Stored(L"a", 2, 0), Stored(L"b", 5, 0), Stored(L"c", 9, 5)},
       {"1<0:a", "2<0:b", "3<2:c"},
       4},
      {"equal stored ids share the new id",
       {Stored(L"a", 4, 0), Stored(L"b", 4, 0), Stored(L"c", 6, 4)},
       {"1<0:a", "1<0:b", "2<1:c"},
       3},
      {"id 0 gets a fresh id every time",
       {Stored(L"a", 0, 0), Stored(L"b", 0, 0), Stored(L"c", 1, 0)},
       {"1<0:a", "2<0:b", "3<0:c"},
       4},
      {"a child stored before its parent",
       {Stored(L"c", 3, 8), Stored(L"p", 8, 0)},
       {"1<2:c", "2<0:p"},
       3},
      {"a parent no stored query has goes to the top",
       {Stored(L"a", 1, 0), Stored(L"b", 2, 7)},
       {"1<0:a", "2<0:b"},
       3},
      {"nothing", {}, {}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QueryItems items;
    // Two queries exist before the replace. The "nothing" case shows they are dropped and the
    // counter goes back to 1.
    items.AddQuery(L"replaced", L"q", 0);
    items.AddQuery(L"replaced", L"q", 0);
    items.ReplaceWithStored(c.stored);
    EXPECT_EQ(Tree(items), c.tree);
    EXPECT_EQ(items.GetNextId(), c.nextId);
  }
}

}  // namespace
}  // namespace hdx
