/*
 * Tests for QuerySearch, which turns a query text into a ParsedQuery: a root AND group whose
 * children are alternatives, printed by ToString with braces, "|" between OR alternatives and "&"
 * between the leaves of one alternative. A successful parse sets the tree, the CATALOG flag and an
 * ok status. A failed parse leaves the earlier tree and flag in place, and m_status gets a code,
 * position, fragment and length. The tests also cover the depth and length limits, line-break
 * handling through QueryTextForParsing, NormalizeQueryGroup folding OR markers into one OR group,
 * and class-name answers from CastTo.
 */
#include "Search/QueryParser.h"

#include <string>

#include <gtest/gtest.h>

#include "libfqx/onig/fqx_onig_library.h"

namespace {

using hdx::QuerySearchExpressionGroup;

// The tree field is the expected ToString of the root, and catalog is the expected m_catalog after
// parsing.
struct ShapeCase {
  const wchar_t* query;
  const wchar_t* tree;  // ToString of the parsed root
  bool catalog;
};

// "" gives "{{}}": the root around one empty alternative. A single leaf gives "{{leaf}}". With OR,
// the root's only child is an OR group whose alternatives print as "{…}" joined by " | ". "()"
// adds a nested group as a leaf, so four braces appear. The trailing tab stays in the value, and a
// quoted property keeps its quotes.
const ShapeCase kShapes[] = {
    {L"", L"{{}}", false},
    {L"   ", L"{{}}", false},
    {L"$.Name LIKE *.jpg", L"{{$.Name LIKE *.jpg}}", false},
    {L"$.Size > 100 OR $.Name = a", L"{{{$.Size > 100} | {$.Name = a}}}", false},
    {L"$.Name = a OR $.Name = b OR $.Name = c", L"{{{$.Name = a} | {$.Name = b} | {$.Name = c}}}", false},
    {L"$.Size > 100 $.Size < 200", L"{{$.Size > 100 & $.Size < 200}}", false},
    {L"( $.Name = a OR $.Name = b ) $.Size > 1", L"{{{{{$.Name = a} | {$.Name = b}}} & $.Size > 1}}", false},
    {L"$.Size>=100", L"{{$.Size >= 100}}", false},
    {L"$.Size>100", L"{{$.Size > 100}}", false},
    {L"$.Name!=a", L"{{$.Name != a}}", false},
    {L"$.Name = \"a b\"", L"{{$.Name = \"a b\"}}", false},
    {L"$.Name IEQ ABC", L"{{$.Name IEQ ABC}}", false},
    {L"$.Name NEQ abc", L"{{$.Name NEQ abc}}", false},
    {L"$.Name INEQ abc", L"{{$.Name INEQ abc}}", false},
    {L"$.Name IFIND x", L"{{$.Name IFIND x}}", false},
    {L"$.Name ILIKE x", L"{{$.Name ILIKE x}}", false},
    {L"$.Size = 0x400", L"{{$.Size = 0x400}}", false},
    {L"$.Size > 3000000000", L"{{$.Size > 3000000000}}", false},
    {L"CATALOG $.DiskType = 1", L"{{$.DiskType = 1}}", true},
    {L"CATALOG", L"{{}}", true},
    {L"()", L"{{{{}}}}", false},
    {L"$.Name = a OR", L"{{{$.Name = a} | {}}}", false},
    {L"OR", L"{{{} | {}}}", false},
    // Parentheses and OR are taken in any state: the value lands inside.
    {L"$.Name = ( a )", L"{{{{$.Name = a}}}}", false},
    {L"$.Name = OR a", L"{{{} | {$.Name = a}}}", false},
    {L"(a = b OR (c = d e = f))", L"{{{{{a = b} | {{{c = d & e = f}}}}}}}", false},
    {L"\"$.Name\" = x", L"{{\"$.Name\" = x}}", false},
    {L"$.Name = a\t", L"{{$.Name = a\t}}", false},
};

// Every shape must parse. The root is always kAnd with an ok status, and the code name is printed
// if QuerySearch refuses a row.
TEST(QueryParser, TreeShapes) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
    ParsedQuery parsed;
    ASSERT_TRUE(QuerySearch(parsed, c.query)) << QueryCodeName(parsed.m_status.code);
    EXPECT_EQ(c.tree, parsed.ToString());
    EXPECT_EQ(c.catalog, parsed.m_catalog);
    EXPECT_EQ(QuerySearchExpressionGroup::kAnd, parsed.m_kind);
    EXPECT_TRUE(parsed.m_status.ok());
  }
}

// position is the offset of the offending fragment in the query text, and FailureTable also checks
// that length equals the fragment's size.
struct FailureCase {
  const wchar_t* query;
  QueryCode code;
  size_t position;
  const wchar_t* fragment;
};

const FailureCase kFailures[] = {
    {L"100 = $.Name", QueryCode::NumberAsProperty, 0, L"100"},
    {L"0x10 = a", QueryCode::NumberAsProperty, 0, L"0x10"},
    {L"1.5 = a", QueryCode::NumberAsProperty, 0, L"1.5"},
    {L"$.Name $.Size", QueryCode::MissingOperator, 7, L"$.Size"},
    {L"$.Name =", QueryCode::Incomplete, 0, L"$.Name ="},
    {L"$.Name", QueryCode::Incomplete, 0, L"$.Name"},
    {L"a = b $.Size >  ", QueryCode::Incomplete, 6, L"$.Size >"},
    {L"$.Name = = a", QueryCode::MisplacedOperator, 9, L"="},
    {L"= a", QueryCode::MisplacedOperator, 0, L"="},
    {L"$.Name = a OR LIKE b", QueryCode::MisplacedOperator, 14, L"LIKE"},
    {L"( $.Name = a", QueryCode::UnclosedGroup, 0, L"("},
    {L"(() $.Name = a", QueryCode::UnclosedGroup, 0, L"("},
    {L")", QueryCode::UnopenedGroup, 0, L")"},
    {L"$.Name = a )", QueryCode::UnopenedGroup, 11, L")"},
    {L"() )", QueryCode::UnopenedGroup, 3, L")"},
    {L" CATALOG $.Name = a", QueryCode::MissingOperator, 9, L"$.Name"},
    {L"CATALOG CATALOG", QueryCode::Incomplete, 8, L"CATALOG"},
    {L"$.Size > 18446744073709551616", QueryCode::NumberTooLarge, 9, L"18446744073709551616"},
    {L"$.Size > 0x10000000000000000", QueryCode::NumberTooLarge, 9, L"0x10000000000000000"},
    {L"99999999999999999999 = a", QueryCode::NumberAsProperty, 0, L"99999999999999999999"},
    // Documented values starting with an operator letter need quotes.
    {L"$.Type = File", QueryCode::Incomplete, 10, L"ile"},
};

// A failure must return false and set the code, the offset and the fragment, with the length equal
// to the fragment's size.
TEST(QueryParser, FailureTable) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
    ParsedQuery parsed;
    EXPECT_FALSE(QuerySearch(parsed, c.query));
    EXPECT_EQ(c.code, parsed.m_status.code) << QueryCodeName(parsed.m_status.code);
    EXPECT_EQ(c.position, parsed.m_status.position);
    EXPECT_EQ(c.fragment, parsed.m_status.fragment);
    EXPECT_EQ(parsed.m_status.fragment.size(), parsed.m_status.length);
  }
}

// The failed parse keeps the earlier tree and CATALOG flag and only replaces the status. The next
// successful parse replaces all three, which clears m_catalog.
TEST(QueryParser, FailureLeavesTheTargetAsItWas) {
  ParsedQuery parsed;
  ASSERT_TRUE(QuerySearch(parsed, L"CATALOG $.Name = a"));
  EXPECT_FALSE(QuerySearch(parsed, L"$.Name = a )"));
  EXPECT_EQ(L"{{$.Name = a}}", parsed.ToString());
  EXPECT_TRUE(parsed.m_catalog);
  EXPECT_EQ(QueryCode::UnopenedGroup, parsed.m_status.code);

  ASSERT_TRUE(QuerySearch(parsed, L"$.Name = b"));
  EXPECT_EQ(L"{{$.Name = b}}", parsed.ToString());
  EXPECT_FALSE(parsed.m_catalog);
  EXPECT_TRUE(parsed.m_status.ok());
}

TEST(QueryParser, NullTextFails) {
  ParsedQuery parsed;
  // The cast makes the null a wide-character pointer, so it reaches the text parameter and is
  // reported as NullText.
  EXPECT_FALSE(QuerySearch(parsed, static_cast<const wchar_t*>(nullptr)));
  EXPECT_EQ(QueryCode::NullText, parsed.m_status.code);
}

// kMaxQueryDepth nested groups are accepted. tooDeep adds one more "(" in front, so the opening
// parentheses sit at offsets 0 to kMaxQueryDepth, and the first one past the limit is at offset
// kMaxQueryDepth, which is the reported position.
TEST(QueryParser, NestingIsBoundedByTheNamedLimit) {
  std::wstring deepest(kMaxQueryDepth, L'(');
  deepest += L"$.Name = a" + std::wstring(kMaxQueryDepth, L')');
  ParsedQuery parsed;
  EXPECT_TRUE(QuerySearch(parsed, deepest));

  std::wstring tooDeep = L"(" + deepest + L")";
  EXPECT_FALSE(QuerySearch(parsed, tooDeep));
  EXPECT_EQ(QueryCode::TooDeep, parsed.m_status.code);
  EXPECT_EQ(static_cast<size_t>(kMaxQueryDepth), parsed.m_status.position);
}

TEST(QueryParser, LengthIsBoundedByTheNamedLimit) {
  // "$.Name = " is 9 characters, so kMaxQueryLength - 9 letters make the text exactly the limit.
  // One more letter gives TooLong at offset kMaxQueryLength, the first character past it.
  std::wstring text = L"$.Name = " + std::wstring(kMaxQueryLength - 9, L'a');
  ASSERT_EQ(kMaxQueryLength, text.size());
  ParsedQuery parsed;
  EXPECT_TRUE(QuerySearch(parsed, text));
  text += L'a';
  EXPECT_FALSE(QuerySearch(parsed, text));
  EXPECT_EQ(QueryCode::TooLong, parsed.m_status.code);
  EXPECT_EQ(kMaxQueryLength, parsed.m_status.position);
}

TEST(QueryParser, RegexpValuesMustCompile) {
  // This test has no fixture, so it loads Oniguruma itself: REGEXP and IREGEXP values are compiled
  // while parsing.
  ASSERT_TRUE(libfqx_onig::LoadOniguruma());
  ParsedQuery parsed;
  EXPECT_TRUE(QuerySearch(parsed, L"$.Name REGEXP \"^a.*b$\""));
  EXPECT_TRUE(QuerySearch(parsed, L"$.Name IREGEXP x+"));

  EXPECT_FALSE(QuerySearch(parsed, L"$.Name REGEXP \"a(\""));
  EXPECT_EQ(QueryCode::BadPattern, parsed.m_status.code);
  // "$.Name REGEXP " is 14 characters, so the bad pattern's fragment starts at its opening quote
  // and includes both quotes.
  EXPECT_EQ(14u, parsed.m_status.position);
  EXPECT_EQ(L"\"a(\"", parsed.m_status.fragment);
  EXPECT_FALSE(QuerySearch(parsed, L"$.Name IREGEXP \"[z-a]\""));
  EXPECT_EQ(QueryCode::BadPattern, parsed.m_status.code);
  // Other operators take the same text as it is.
  EXPECT_TRUE(QuerySearch(parsed, L"$.Name FIND \"a(\""));
}

// Each \r\n pair, lone \r and lone \n becomes one blank. In the example, "\n\r" is a \n followed
// by a lone \r, so it gives two blanks before e.
TEST(QueryParser, LineBreaksReadAsBlanks) {
  EXPECT_EQ(L"a b c d  e", QueryTextForParsing(L"a\r\nb\rc\nd\n\re"));
  ParsedQuery parsed;
  ASSERT_TRUE(QuerySearch(parsed, QueryTextForParsing(L"$.Name = a\r\nOR\n$.Size > 1")));
  EXPECT_EQ(L"{{{$.Name = a} | {$.Size > 1}}}", parsed.ToString());
}

// NormalizeQueryGroup takes a sequence of AND alternatives separated by empty kOr marker groups. A
// lone alternative stays as it is, and alternatives with markers between them fold into one OR
// group.
TEST(QueryParser, NormalizeTurnsMarkersIntoOneOrGroup) {
  using hdx::QuerySearchExpression;
  // Builds the leaf "name = x". The parse results are not checked, because the test only compares
  // printed trees.
  auto leaf = [](const wchar_t* name) {
    QueryValue property, value;
    ParseQueryValue(name, &property);
    ParseQueryValue(L"x", &value);
    return std::make_shared<QuerySearchExpression>(property, QueryOperator::Equal, value);
  };
  auto alternative = [&](const wchar_t* name) {
    auto a = std::make_shared<QuerySearchExpressionGroup>(QuerySearchExpressionGroup::kAnd);
    a->m_children.push_back(leaf(name));
    return a;
  };
  QuerySearchExpressionGroup sequence;
  sequence.m_children = {alternative(L"a")};
  NormalizeQueryGroup(sequence);
  EXPECT_EQ(L"{{a = x}}", sequence.ToString());

  sequence.m_children = {alternative(L"a"), std::make_shared<QuerySearchExpressionGroup>(QuerySearchExpressionGroup::kOr),
                         alternative(L"b"), std::make_shared<QuerySearchExpressionGroup>(QuerySearchExpressionGroup::kOr),
                         alternative(L"c")};
  NormalizeQueryGroup(sequence);
  EXPECT_EQ(L"{{{a = x} | {b = x} | {c = x}}}", sequence.ToString());
  // A second pass finds no marker left.
  NormalizeQueryGroup(sequence);
  EXPECT_EQ(L"{{{a = x} | {b = x} | {c = x}}}", sequence.ToString());
}

// CastTo writes the object's address to out only when the class name matches. The root answers as
// a group, and the leaf inside the root's first alternative answers only as an expression. A null
// name matches nothing.
TEST(QueryParser, NodesAnswerTheirClassName) {
  ParsedQuery parsed;
  ASSERT_TRUE(QuerySearch(parsed, L"$.Name = a"));
  void* out = nullptr;
  EXPECT_TRUE(parsed.CastTo("QuerySearchExpressionGroup", &out));
  EXPECT_EQ(static_cast<QuerySearchExpressionGroup*>(&parsed), out);
  EXPECT_FALSE(parsed.CastTo("QuerySearchExpression", &out));
  auto* alternative = static_cast<QuerySearchExpressionGroup*>(parsed.m_children[0].get());
  hdx::IQuerySearchExpression* leaf = alternative->m_children[0].get();
  EXPECT_TRUE(leaf->CastTo("QuerySearchExpression", &out));
  EXPECT_EQ(leaf, out);
  EXPECT_FALSE(leaf->CastTo("QuerySearchExpressionGroup", &out));
  EXPECT_FALSE(leaf->CastTo(nullptr, &out));
}

// A missing value prints as nil on either side of the operator.
TEST(QueryParser, ExpressionWithoutValuesPrintsNil) {
  hdx::QuerySearchExpression e(QueryValue(), QueryOperator::Ilike, QueryValue());
  EXPECT_EQ(L"nil  ILIKE nil", e.ToString());
}

}  // namespace
