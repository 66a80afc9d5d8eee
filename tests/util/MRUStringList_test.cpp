/*
 * Tests the most-recently-used text list through its public calls only. Each case builds a list
 * with Filled, then compares Items, most recent first, and GetCount with the expected texts. The
 * cases pin down several rules: a fresh list keeps nothing, an equal text moves to the front
 * instead of being stored twice, and a full list drops its oldest entry. SetCapacity empties the
 * list and answers false for zero.
 */
#include "util/MRUStringList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using List = std::vector<std::wstring>;

// The capacity is set before the adds because a default list has capacity 0 and keeps nothing;
// adding first would leave the list empty.
MRUStringList Filled(int capacity, const List& oldestFirst) {
  MRUStringList mru;
  mru.SetCapacity(capacity);
  for (const std::wstring& text : oldestFirst) mru.Add(text);
  return mru;
}

TEST(MRUStringList, NewListKeepsNothing) {
  MRUStringList mru;
  EXPECT_EQ(0, mru.GetCapacity());
  mru.Add(L"a");
  EXPECT_TRUE(mru.Items().empty());
}

struct AddCase {
  const char* name;
  int capacity;
  List added;        // in order
  List mostRecent;   // expected, most recent first
};

// Trace of the fourth case at capacity 3: a, b, c gives c b a; adding b again moves it to the
// front (b c a) without losing a; d then drops the oldest, a, giving d b c.
TEST(MRUStringList, Add) {
  const AddCase kCases[] = {
      {"newest first", 3, {L"a", L"b"}, {L"b", L"a"}},
      {"full list drops the oldest", 3, {L"a", L"b", L"c", L"d"}, {L"d", L"c", L"b"}},
      {"equal text moves to the front", 3, {L"a", L"b", L"c", L"a"}, {L"a", L"c", L"b"}},
      {"moving keeps every entry of a full list", 3, {L"a", L"b", L"c", L"b", L"d"}, {L"d", L"b", L"c"}},
      {"front text added again", 3, {L"a", L"b", L"b"}, {L"b", L"a"}},
      {"case counts", 3, {L"abc", L"ABC"}, {L"ABC", L"abc"}},
      {"empty text is a text", 2, {L"a", L""}, {L"", L"a"}},
      {"capacity one", 1, {L"a", L"b"}, {L"b"}},
      {"capacity zero", 0, {L"a"}, {}},
      {"negative capacity", -5, {L"a"}, {}},
  };
  // SCOPED_TRACE tags any failure with the case's name, since all cases share one test.
  for (const AddCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const MRUStringList mru = Filled(c.capacity, c.added);
    EXPECT_EQ(c.mostRecent, mru.Items());
    EXPECT_EQ(static_cast<int>(c.mostRecent.size()), mru.GetCount());
  }
}

// SetCapacity does not trim to the new size but clears every text; later adds fill from empty, so
// x, y, z at capacity 2 leave z y.
TEST(MRUStringList, SetCapacityDropsTheTexts) {
  MRUStringList mru = Filled(3, {L"a", L"b"});
  EXPECT_TRUE(mru.SetCapacity(2));
  EXPECT_EQ(2, mru.GetCapacity());
  EXPECT_TRUE(mru.Items().empty());
  for (const wchar_t* text : {L"x", L"y", L"z"}) mru.Add(text);
  EXPECT_EQ((List{L"z", L"y"}), mru.Items());

  EXPECT_FALSE(mru.SetCapacity(0));
  EXPECT_TRUE(mru.Items().empty());
  mru.Add(L"a");
  EXPECT_TRUE(mru.Items().empty());
}

// The vector grows with its entries instead of reserving the stated capacity; the bound of 1000
// only checks that two billion slots were not reserved up front.
TEST(MRUStringList, LargeCapacityTakesRoomOnlyAsTextsArrive) {
  // A settings file may name any size; nothing is set aside for it.
  MRUStringList mru;
  EXPECT_TRUE(mru.SetCapacity(2000000000));
  mru.Add(L"a");
  EXPECT_EQ(List{L"a"}, mru.Items());
  EXPECT_LT(mru.Items().capacity(), 1000u);
}

}  // namespace
