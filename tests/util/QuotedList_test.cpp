/*
 * Tests the stored form of a pattern list. JoinQuotedList writes each non-empty entry in double
 * quotes followed by a comma, and SplitQuotedList reads that form back, appending to the list it
 * is given. Split keeps only quoted runs ended by a comma, drops empty entries, ignores text
 * outside quotes and reads a doubled quote as one. The round-trip test checks that Join's output
 * for awkward entries (quotes, commas, backslashes, characters outside the basic plane) splits
 * back to the same list.
 */
#include "util/QuotedList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using List = std::vector<std::wstring>;

// Starts from an empty list because SplitQuotedList appends instead of replacing, as SplitAppends
// shows.
List Split(const std::wstring& text) {
  List list;
  SplitQuotedList(text, list);
  return list;
}

// Empty entries are left out entirely, so {"", a, "", b, ""} joins to the same text as {a, b}; a
// comma inside an entry needs no escape because it sits within the quotes.
TEST(QuotedList, JoinKeepsTheStoredFormForPlainPatterns) {
  EXPECT_EQ(L"", JoinQuotedList({}));
  EXPECT_EQ(L"\"*.jpg\",\"*.png\",", JoinQuotedList({L"*.jpg", L"*.png"}));
  EXPECT_EQ(L"\"a\",\"b\",", JoinQuotedList({L"", L"a", L"", L"b", L""}));
  EXPECT_EQ(L"\"a,b\",", JoinQuotedList({L"a,b"}));
}

struct SplitCase {
  const wchar_t* text;
  List list;
};

// An entry counts only once its closing comma is read: the second case loses *.png because nothing
// follows its last quote, and an unterminated "a yields nothing.
TEST(QuotedList, Split) {
  const SplitCase kCases[] = {
      {L"\"*.jpg\",\"*.png\",", {L"*.jpg", L"*.png"}},
      {L"\"*.jpg\",\"*.png\"", {L"*.jpg"}},           // the last pattern has no comma
      {L"\"a,b\",", {L"a,b"}},                         // comma inside quotes
      {L"\"\",\"a\",,", {L"a"}},                       // empty entries dropped
      {L" x \"a\" y ,", {L"a"}},                       // text outside quotes ignored
      {L"\"a\" \"b\",", {L"ab"}},                      // two quoted runs make one entry
      {L"\"a\"\"b\",", {L"a\"b"}},                     // doubled quote inside
      {L"\"a", {}},
      {L"", {}},
  };
  for (const SplitCase& c : kCases) EXPECT_EQ(c.list, Split(c.text)) << testing::PrintToString(std::wstring(c.text));
}

TEST(QuotedList, SplitAppends) {
  List list = {L"kept"};
  SplitQuotedList(L"\"new\",", list);
  EXPECT_EQ((List{L"kept", L"new"}), list);
}

// No list here holds an empty entry, since Join drops those and the round trip could not give them
// back.
TEST(QuotedList, JoinThenSplitGivesTheSameList) {
  const List kLists[] = {
      {L"*.jpg", L"*.png"},
      {L"a,b", L",", L",,"},
      {L"\"", L"\"\"", L"\"quoted\"", L"a\"b", L"end\""},
      {L"\",\"", L"\",", L",\"", L"\"\",\"\""},
      {L" ", L"\\\"", L"C:\\dir\\*.txt"},
      {L"写真\"フォルダ\",*.jpg", L"𠮷野家"},
  };
  for (const List& list : kLists) {
    const std::wstring joined = JoinQuotedList(list);
    EXPECT_EQ(list, Split(joined)) << testing::PrintToString(joined);
  }
}

}  // namespace
