// The keyword expression language: classes, splitting, ordering, refusals,
// and a naive reference parser compared with the real ordering on every
// short token sequence.
#include "Search/SearchTokens.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

using Tokens = std::vector<std::wstring>;

// Renders each token as "[text]" through EncodeOsName, joined by single spaces, so an empty token
// shows as "[]" and {foo, AND, bar} becomes "[foo] [AND] [bar]"; the expected strings in the tests
// below use this form.
std::string Join(const Tokens& tokens) {
  std::string out;
  for (const std::wstring& t : tokens) out += (out.empty() ? "" : " ") + ("[" + platform::EncodeOsName(t) + "]");
  return out;
}

// The class depends only on the token's text: keywords match in any letter case, but full-width
// letters, longer words and a doubled "((" are plain operands, and the empty string has a class of
// its own.
TEST(SearchTokens, ClassesComeFromTheTextAloneIgnoringCase) {
  const struct {
    const wchar_t* token;
    QueryToken cls;
  } cases[] = {
      {L"", QueryToken::kEmpty},    {L")", QueryToken::kClose},     {L"AND", QueryToken::kAnd},
      {L"and", QueryToken::kAnd},   {L"aNd", QueryToken::kAnd},     {L"OR", QueryToken::kOr},
      {L"Or", QueryToken::kOr},     {L"NOT", QueryToken::kNot},     {L"not", QueryToken::kNot},
      {L"(", QueryToken::kOpen},    {L"ANDES", QueryToken::kOperand}, {L"OR2", QueryToken::kOperand},
      {L"ＡＮＤ", QueryToken::kOperand}, {L"((", QueryToken::kOperand}, {L"x", QueryToken::kOperand},
  };
  for (const auto& c : cases) EXPECT_EQ(c.cls, ClassifySearchToken(c.token)) << platform::EncodeOsName(c.token);
}

// An AND is implied only when the previous token ends an operand (an operand or ")") and the next
// one starts one (an operand or "("); keywords and empty tokens on either side rule it out.
TEST(SearchTokens, AnAndIsUnderstoodBetweenOperandsAndParentheses) {
  const struct {
    const wchar_t* previous;
    const wchar_t* next;
    bool needed;
  } cases[] = {
      {L"a", L"b", true},    {L"a", L"(", true},    {L")", L"b", true},    {L")", L"(", true},
      {L"a", L")", false},   {L"(", L"b", false},   {L"AND", L"b", false}, {L"a", L"OR", false},
      {L"NOT", L"(", false}, {L"a", L"not", false}, {L"", L"b", false},    {L"a", L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.needed, NeedsImplicitAnd(c.previous, c.next))
        << platform::EncodeOsName(c.previous) << " " << platform::EncodeOsName(c.next);
}

// Quotes only group text; a quoted "AND" still comes out as the token AND. Implicit ANDs are
// inserted between adjacent operands and parentheses, as NeedsImplicitAnd decides.
TEST(SearchTokens, SplittingFollowsBlanksQuotesEscapesAndParentheses) {
  const struct {
    const wchar_t* text;
    const char* tokens;  // null: the split fails
  } cases[] = {
      {L"foo bar", "[foo] [AND] [bar]"},
      {L"  foo   bar  ", "[foo] [AND] [bar]"},
      {L"foo AND bar", "[foo] [AND] [bar]"},
      {L"foo \"AND\" bar", "[foo] [AND] [bar]"},
      {L"\"a b\"", "[a b]"},
      {L"\"a (b)\" c", "[a (b)] [AND] [c]"},
      {L"a\\\"b", "[a\"b]"},
      {L"\\ab\"", "[ab\"]"},  // the escape waits over a and b
      {L"a\\\\b", "[a\\b]"},
      {L"\\\\\"x\"", nullptr},  // the escaped backslash leaves the quote to open after it
      {L"\"ab", "[ab]"},
      {L"ab\"cd\"", nullptr},
      {L"ab \"cd\"", "[ab] [AND] [cd]"},
      {L"\"", nullptr},
      {L"", nullptr},
      {L"   ", nullptr},
      {L"\"\"", "[]"},
      {L"a(b)", "[a] [AND] [(] [b] [)]"},
      {L"(a)b", "[(] [a] [)] [AND] [b]"},
      {L")(", "[)] [AND] [(]"},
      {L"a\u3000b", "[a\u3000b]"},
      {L"a\tb", "[a\tb]"},
      {L"a OR NOT b", "[a] [OR] [NOT] [b]"},
      {L"a \"(\" b", "[a] [AND] [(] [b]"},
  };
  for (const auto& c : cases) {
    // The output starts non-empty, so a successful split that matches the expected string must
    // have replaced the old contents rather than appended to them.
    Tokens tokens{L"old"};
    // The returned count is the number of tokens written; zero signals a failed split.
    const size_t n = SplitSearchTokens(c.text, tokens);
    if (!c.tokens) {
      EXPECT_EQ(0u, n) << platform::EncodeOsName(c.text);
    } else {
      EXPECT_EQ(tokens.size(), n);
      EXPECT_EQ(c.tokens, Join(tokens)) << platform::EncodeOsName(c.text);
    }
  }
}

// Binding: NOT, then OR, then AND, from the left; parentheses as usual.
TEST(SearchTokens, PostfixFollowsTheBindingOfTheOperators) {
  // Each row is parsed into postfix order. An unclosed "(" remains as a "[(]" token at the point
  // where its group ends, and keywords keep the spelling they had in the text.
  const struct {
    const wchar_t* text;
    const char* postfix;
  } cases[] = {
      {L"a", "[a]"},
      {L"a b", "[a] [b] [AND]"},
      {L"a b OR c", "[a] [b] [c] [OR] [AND]"},
      {L"a OR b c", "[a] [b] [OR] [c] [AND]"},
      {L"a NOT b OR c", "[a] [b] [NOT] [c] [OR]"},
      {L"a OR b NOT c", "[a] [b] [c] [NOT] [OR]"},
      {L"a and b", "[a] [b] [and]"},
      {L"a \"AND\" b", "[a] [b] [AND]"},
      {L"(a b) OR c", "[a] [b] [AND] [c] [OR]"},
      {L"a (b OR c) d", "[a] [b] [c] [OR] [AND] [d] [AND]"},
      {L"(a b", "[a] [b] [AND] [(]"},
      {L"a OR (b c", "[a] [b] [c] [AND] [(] [OR]"},
      {L"NOT a", "[a] [NOT]"},
      {L"NOT a OR b", "[a] [NOT] [b] [OR]"},
      {L"(NOT a) b", "[a] [NOT] [b] [AND]"},
      {L"NOT a NOT b", "[a] [NOT] [b] [NOT]"},
  };
  for (const auto& c : cases) {
    // Starts non-empty so that the comparison shows the postfix replaced the old contents.
    Tokens postfix{L"old"};
    ASSERT_TRUE(ToPostfixTokens(c.text, postfix)) << platform::EncodeOsName(c.text);
    EXPECT_EQ(c.postfix, Join(postfix)) << platform::EncodeOsName(c.text);
  }
}

// Besides dangling operators, empty groups and empty quoted operands, NOT is refused after an
// operator or another NOT, as in "a AND NOT b" and "NOT NOT a". A refusal must leave the output
// vector exactly as it was.
TEST(SearchTokens, TextsThatAreNoExpressionAreRefusedAndLeaveTheOutputAlone) {
  const wchar_t* const refused[] = {
      L"AND",   L"OR",         L"NOT",         L"a OR",   L"OR a",     L"a AND",   L"a OR OR b", L"a NOT",
      L")",     L"a )",        L"a ) b",       L"(a))",   L"()",       L"( )",     L"(",         L"((",
      L"\"\"",  L"a \"\"",     L"\"\" OR a",   L"(NOT)",  L"NOT NOT a", L"a AND NOT b", L"a OR NOT b",
      L"( OR a )", L"a (",     L"a ( ) b",     L") (",    L"ab\"cd\"", L"   ",     L"",
  };
  for (const wchar_t* text : refused) {
    Tokens postfix{L"kept"};
    EXPECT_FALSE(ToPostfixTokens(text, postfix)) << platform::EncodeOsName(text);
    EXPECT_EQ(Tokens{L"kept"}, postfix);
    SearchExpression e;
    // ParseSearchExpression refuses the same texts that ToPostfixTokens does.
    EXPECT_FALSE(ParseSearchExpression(text, &e)) << platform::EncodeOsName(text);
  }
}

// An operand whose value cannot change the result is not tested.
TEST(SearchTokens, DecidedOperatorsSkipTheirRightOperand) {
  // Each operand's first letter selects its truth value: "a" reads truths[0], "b" reads truths[1].
  // For "a b" with "01", a is false, so the AND is already decided and b is never tested.
  const struct {
    const wchar_t* text;
    const char* truths;  // the value of a, b, c, ... by position
    bool result;
    const char* tested;  // the operands tested, in order
  } cases[] = {
      {L"a b", "01", false, "a"},
      {L"a b", "11", true, "ab"},
      {L"a OR b", "10", true, "a"},
      {L"a OR b", "01", true, "ab"},
      {L"a NOT b", "01", false, "a"},
      {L"a NOT b", "10", true, "ab"},
      {L"a (b OR c) d", "0111", false, "a"},
      {L"a (b OR c) d", "1101", true, "abd"},
      {L"(a OR b) c", "100", false, "ac"},
      {L"NOT a b", "11", false, "a"},
  };
  for (const auto& c : cases) {
    SearchExpression e;
    ASSERT_TRUE(ParseSearchExpression(c.text, &e));
    // EvaluateSearchSteps uses this buffer of maxDepth + 1 flags as its working stack; the parse
    // reports the depth it needs.
    std::unique_ptr<bool[]> room(new bool[e.maxDepth + 1]);
    std::string tested;
    // The callback receives an operand index, records which letter was tested, and returns that
    // letter's truth value.
    const bool result = EvaluateSearchSteps(e.steps, room.get(), [&](unsigned i) {
      const size_t which = static_cast<size_t>(e.operands[i][0] - L'a');
      tested += static_cast<char>('a' + which);
      return c.truths[which] == '1';
    });
    EXPECT_EQ(c.result, result) << platform::EncodeOsName(c.text) << " " << c.truths;
    EXPECT_EQ(c.tested, tested) << platform::EncodeOsName(c.text) << " " << c.truths;
  }
}

// A deliberately plain recursive reading of the same language:
//   and := or {AND or};  or := not {OR not};
//   not := [NOT, only first in the text or after "("] primary {NOT primary};
//   primary := operand | "(" and [")" | end of text]
class ReferenceParser {
 public:
  // Only a reference to the tokens is kept, so the vector must outlive the parser. `value` gives
  // each operand's truth.
  ReferenceParser(const Tokens& tokens, std::function<bool(const std::wstring&)> value)
      : m_t(tokens), m_value(std::move(value)) {}

  // A result counts only if the whole sequence was consumed; a stray ")" or other leftover token
  // makes the parse fail.
  std::optional<bool> Parse() {
    std::optional<bool> v = And(true);
    if (!v || m_pos != m_t.size()) return std::nullopt;
    return v;
  }

 private:
  // Reads as kEmpty past the end, so the loops below stop there without indexing out of range.
  QueryToken Peek() const { return m_pos < m_t.size() ? ClassifySearchToken(m_t[m_pos]) : QueryToken::kEmpty; }
  bool AtEnd() const { return m_pos >= m_t.size(); }

  // Only the first operand of a group may start with NOT, so groupStart passes to the first Or and
  // false to the ones after each AND.
  std::optional<bool> And(bool groupStart) {
    std::optional<bool> v = Or(groupStart);
    while (v && !AtEnd() && Peek() == QueryToken::kAnd) {
      ++m_pos;
      std::optional<bool> r = Or(false);
      if (!r) return r;
      v = *v && *r;
    }
    return v;
  }
  // Binds tighter than AND, so "a b OR c" reads as a AND (b OR c).
  std::optional<bool> Or(bool groupStart) {
    std::optional<bool> v = Not(groupStart);
    while (v && !AtEnd() && Peek() == QueryToken::kOr) {
      ++m_pos;
      std::optional<bool> r = Not(false);
      if (!r) return r;
      v = *v || *r;
    }
    return v;
  }
  // A leading NOT negates the primary that follows it. Each infix NOT means "and not": for "a NOT
  // b" with a true and b false, v = true && !false = true.
  std::optional<bool> Not(bool groupStart) {
    std::optional<bool> v;
    if (groupStart && !AtEnd() && Peek() == QueryToken::kNot) {
      ++m_pos;
      v = Primary();
      if (v) v = !*v;
    } else {
      v = Primary();
    }
    while (v && !AtEnd() && Peek() == QueryToken::kNot) {
      ++m_pos;
      std::optional<bool> r = Primary();
      if (!r) return r;
      v = *v && !*r;
    }
    return v;
  }
  // An operand consumes its token and yields its value; a "(" opens a new group in which a leading
  // NOT is allowed again. Any other token, or the end of the text, fails.
  std::optional<bool> Primary() {
    if (AtEnd()) return std::nullopt;
    const QueryToken c = Peek();
    if (c == QueryToken::kOperand) return m_value(m_t[m_pos++]);
    if (c != QueryToken::kOpen) return std::nullopt;
    ++m_pos;
    std::optional<bool> v = And(true);
    if (!v) return v;
    if (AtEnd()) return v;  // an unclosed "(" ends with the text
    if (Peek() != QueryToken::kClose) return std::nullopt;
    ++m_pos;
    return v;
  }

  const Tokens& m_t;
  std::function<bool(const std::wstring&)> m_value;
  size_t m_pos = 0;
};

// A failed split leaves `expected` empty, so the real parse must fail too. Otherwise both parsers
// must agree on acceptance and on the result for all eight assignments of the three bits.
void CompareWithReference(const std::wstring& text) {
  Tokens tokens;
  const bool split = SplitSearchTokens(text, tokens) > 0;
  SearchExpression e;
  const bool parsed = ParseSearchExpression(text, &e);
  for (int bits = 0; bits < 8; ++bits) {
    // Any operand, "ab" and "NOTa" included, gets one of the three bits.
    auto value = [&](const std::wstring& operand) {
      // The bit index is (length + first character code) % 3. For "a" it is (1 + 97) % 3 = 2, for
      // "b" it is (1 + 98) % 3 = 0 and for "c" it is (1 + 99) % 3 = 1, so the three single letters
      // vary independently.
      return (bits >> ((operand.size() + static_cast<size_t>(operand[0])) % 3)) & 1;
    };
    std::optional<bool> expected;
    if (split) expected = ReferenceParser(tokens, value).Parse();
    ASSERT_EQ(expected.has_value(), parsed) << platform::EncodeOsName(text);
    // Acceptance does not depend on the bits, so a refused text needs only one check.
    if (!parsed) return;
    std::unique_ptr<bool[]> room(new bool[e.maxDepth + 1]);
    const bool got =
        EvaluateSearchSteps(e.steps, room.get(), [&](unsigned i) { return value(e.operands[i]) != 0; });
    ASSERT_EQ(*expected, got) << platform::EncodeOsName(text) << " with bits " << bits;
  }
}

// Builds every sequence of one to five tokens over an eight-token alphabet, with tokens separated
// by spaces: 8 + 64 + 512 + 4096 + 32768 texts in all.
TEST(SearchTokens, OrderingAgreesWithAPlainParserOnEveryShortSequence) {
  const std::vector<std::wstring> alphabet = {L"a", L"b", L"c", L"AND", L"OR", L"NOT", L"(", L")"};
  std::vector<std::wstring> texts = {L""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::wstring> longer;
    for (const std::wstring& t : texts)
      for (const std::wstring& a : alphabet) longer.push_back(t.empty() ? a : t + L" " + a);
    for (const std::wstring& t : longer) CompareWithReference(t);
    texts = std::move(longer);
    // A failed ASSERT in CompareWithReference returns only from that helper, so this check stops
    // the enumeration at the first disagreement.
    if (HasFatalFailure()) return;
  }
}

TEST(SearchTokens, OrderingAgreesWithAPlainParserOnLongRandomSequences) {
  // Listing "a" and "b" twice weights operands more heavily, and keywords appear in mixed case to
  // exercise case-insensitive classification.
  const std::vector<std::wstring> alphabet = {L"a", L"b", L"c", L"and", L"Or", L"NOT", L"(", L")", L"a", L"b"};
  // A fixed seed makes every run test the same texts.
  std::mt19937 gen(2024);
  for (int n = 0; n < 20000; ++n) {
    std::wstring text;
    // Each text has 6 to 15 pieces.
    const int length = 6 + static_cast<int>(gen() % 10);
    for (int i = 0; i < length; ++i) {
      text += alphabet[gen() % alphabet.size()];
      // Two pieces in three are followed by a space; the rest run into the next piece and form
      // compound tokens.
      if (gen() % 3) text += L' ';  // "a(" and "b)" split as well
    }
    CompareWithReference(text);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
