/*
 * Table tests for RenameRule, which replaces each match of a search in a name either literally or
 * by regular expression, optionally ignoring case, and for ExpandRenameTemplate, which builds a
 * replacement text from a template and the match's groups. Each rule is set through its fields,
 * Prepare must succeed first, and Rename then writes the new name to its output and returns true.
 * The extended flag turns on the counter fields $N and $n driven by m_counter, which the caller
 * advances between names; plain mode without it inserts the replacement literally.
 */
#include "Catalog/RenameRule.h"

#include <gtest/gtest.h>

using hdx::ExpandRenameTemplate;
using hdx::RenameRule;

namespace {

// One row: the rule's flags and texts, the counter, the input name and the expected result.
struct RenameCase {
  const char* what;
  bool regex, ignoreCase, extended;
  const wchar_t* search;
  const wchar_t* replacement;
  int counter;
  const wchar_t* name;
  const wchar_t* renamed;
};

// "aaaaa" with "aa" gives "xxa": matches at 0 and 2, each scan resuming after the previous match.
// $N3 pads the counter to three digits, $n2 pads counter + 1 to two, and a wider number is not
// cut. An unmatched group 2 and a nonexistent group 7 both insert nothing, and x* also matches the
// empty text at each position and at the end.
const RenameCase kRenames[] = {
    {"plain, case ignored, every occurrence", false, true, false, L"DISC", L"Disk", 0, L"disc1_Disc2_DISC",
     L"Disk1_Disk2_Disk"},
    {"plain keeps the rest's case", false, true, false, L"b", L"-", 0, L"AbCB", L"A-C-"},
    {"plain, case kept", false, false, false, L"b", L"-", 0, L"AbCB", L"A-CB"},
    {"plain without overlaps", false, false, false, L"aa", L"x", 0, L"aaaaa", L"xxa"},
    {"plain template is literal", false, false, false, L"A", L"$N3\\$", 4, L"A-A", L"$N3\\$-$N3\\$"},
    {"plain extended: $N3", false, false, true, L"X", L"Disc$N3", 0, L"X", L"Disc000"},
    {"plain extended: $N3, second", false, false, true, L"X", L"Disc$N3", 1, L"X", L"Disc001"},
    {"plain extended: $n2", false, false, true, L"X", L"$n2", 0, L"X", L"01"},
    {"plain extended: $n2, second", false, false, true, L"X", L"$n2", 1, L"X", L"02"},
    {"plain extended: wider than the digit", false, false, true, L"X", L"$N1", 123, L"X", L"123"},
    {"plain extended: no groups", false, false, true, L"X", L"<$1>", 0, L"X", L"<1>"},
    {"plain: empty search", false, false, false, L"", L"x", 0, L"name", L"name"},
    {"plain: ending at the end", false, false, false, L"me", L"X", 0, L"name", L"naX"},
    {"regex: swapped groups", true, false, false, L"(\\w+)-(\\w+)", L"$2-$1", 0, L"left-right", L"right-left"},
    {"regex: one letter, every occurrence", true, false, false, L"a", L"o", 0, L"banana", L"bonono"},
    {"regex: case ignored", true, true, false, L"A", L"o", 0, L"bAnana", L"bonono"},
    {"regex: $0 whole match", true, false, false, L"\\d+", L"[$0]", 0, L"a1b22", L"a[1]b[22]"},
    {"regex: missing group empty", true, false, false, L"(a)|(b)", L"<$2$7>", 0, L"ab", L"<><b>"},
    {"regex: ^ matches once", true, false, false, L"^a", L"X", 0, L"aaa", L"Xaa"},
    {"regex: \\b sees the text before", true, false, false, L"\\bx", L"Y", 0, L"xx x", L"Yx Y"},
    {"regex: empty matches", true, false, false, L"x*", L"-", 0, L"ab", L"-a-b-"},
    {"regex: empty name", true, false, false, L"x*", L"-", 0, L"", L""},
    {"regex: escaped dollar", true, false, false, L"(a)", L"\\$1", 0, L"a", L"$1"},
    {"regex: two backslashes", true, false, false, L"(a)", L"\\\\$1", 0, L"a", L"\\$1"},
    {"regex: escaped letter", true, false, false, L"a", L"\\n", 0, L"a", L"n"},
    {"regex: lone dollar", true, false, false, L"a", L"$", 0, L"bab", L"bb"},
    {"regex: extended counter", true, false, true, L"^.*$", L"Vol$n1", 2, L"anything", L"Vol3"},
    {"regex: counter not read unextended", true, false, false, L"^.*$", L"Vol$n1", 2, L"x", L"Voln1"},
};

TEST(RenameRule, RenameTable) {
  for (const RenameCase& c : kRenames) {
    SCOPED_TRACE(c.what);
    RenameRule rule;
    rule.m_regex = c.regex;
    rule.m_ignoreCase = c.ignoreCase;
    rule.m_extended = c.extended;
    rule.m_search = c.search;
    rule.m_replacement = c.replacement;
    rule.m_counter = c.counter;
    // Every row's search must prepare, including the plain ones.
    ASSERT_TRUE(rule.Prepare());
    // Preset so that a Rename leaving the output untouched would show.
    std::wstring out = L"untouched";
    ASSERT_TRUE(rule.Rename(c.name, &out));
    EXPECT_EQ(c.renamed, out);
  }
}

TEST(RenameRule, TemplateTable) {
  struct Case {
    const wchar_t* pattern;
    bool regex, extended;
    const wchar_t* expanded;
  };
  // Group 0 is "whole" and group 1 "one"; the counter passed below is 5.
  const std::vector<std::wstring> groups{L"whole", L"one"};
  // "$1$9" gives "one" because group 9 does not exist; "$N0" is no counter field, so only its
  // dollar is dropped.
  const Case cases[] = {
      {L"a\\\\\\\\b", true, false, L"a\\\\\\b"},  // four backslashes give three
      {L"\\$N2", true, true, L"$N2"},
      {L"$1$9", true, false, L"one"},
      {L"$N", true, true, L"N"},  // "$" with no digit after N is dropped
      {L"$N0", true, true, L"N0"},
      {L"$x", true, true, L"x"},
      {L"$", true, true, L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expanded, ExpandRenameTemplate(c.pattern, c.regex, c.extended, 5, groups)) << c.pattern;
  // A null character is skipped.
  EXPECT_EQ(L"ab", ExpandRenameTemplate(std::wstring_view(L"a\0b", 3), false, false, 0, {}));
}

TEST(RenameRule, NumbersThreeNamesInOrder) {
  RenameRule rule;
  rule.m_regex = true;
  rule.m_extended = true;
  rule.m_search = L".+";
  rule.m_replacement = L"$n1";
  ASSERT_TRUE(rule.Prepare());
  std::vector<std::wstring> names;
  for (const wchar_t* name : {L"c", L"a", L"b"}) {
    std::wstring out;
    ASSERT_TRUE(rule.Rename(name, &out));
    names.push_back(out);
    // The caller advances the counter; $n1 writes counter + 1, so the names get 1, 2 and 3 in call
    // order whatever their text.
    ++rule.m_counter;
  }
  EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"3"}), names);
}

TEST(RenameRule, BadAndRunawayPatterns) {
  for (const wchar_t* bad : {L"(abc", L"[a-", L"a{2,1}", L"*x"}) {
    RenameRule rule;
    rule.m_regex = true;
    rule.m_search = bad;
    // Prepare refuses a pattern that does not compile; Rename on the unprepared rule then fails
    // and leaves the output alone.
    EXPECT_FALSE(rule.Prepare()) << bad;
    std::wstring out = L"untouched";
    EXPECT_FALSE(rule.Rename(L"abc", &out));
    EXPECT_EQ(L"untouched", out);
  }
  // Nested repeats against a long text that almost matches: the matcher
  // gives up, and the rule says so instead of throwing.
  RenameRule runaway;
  runaway.m_regex = true;
  runaway.m_search = L"(\\w+\\s?)*$";
  ASSERT_TRUE(runaway.Prepare());
  std::wstring out = L"untouched";
  EXPECT_FALSE(runaway.Rename(std::wstring(60, L'a') + L"!", &out));
  // The failed rename writes nothing, so the preset text remains.
  EXPECT_EQ(L"untouched", out);
  // The plain mode has no pattern to refuse.
  RenameRule plain;
  // In plain mode the search is literal text, so "(abc" is found and removed from "x(abc".
  plain.m_search = L"(abc";
  EXPECT_TRUE(plain.Prepare());
  ASSERT_TRUE(plain.Rename(L"x(abc", &out));
  EXPECT_EQ(L"x", out);
}

TEST(RenameRule, PlainIgnoreCaseKeepsLengths) {
  // Lower-casing that changed a length would shift every later position.
  RenameRule rule;
  rule.m_ignoreCase = true;
  rule.m_search = L"x";
  rule.m_replacement = L"_";
  ASSERT_TRUE(rule.Prepare());
  std::wstring out;
  ASSERT_TRUE(rule.Rename(L"\u0130X\u00c9x", &out));  // dotted capital I, then É
  EXPECT_EQ(L"\u0130_\u00c9_", out);
}

}  // namespace
