#include "Search/QueryScanner.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The tokens of `text` joined by "|", blanks shown as "_".
std::wstring Tokens(const std::wstring& text) {
  QueryScanner scanner(text.c_str(), text.size());
  std::wstring joined;
  for (const QueryScanToken& t : ScanQueryToken(scanner)) {
    if (!joined.empty()) joined += L'|';
    joined += t.text == L" " ? L"_" : t.text;
  }
  return joined;
}

struct TokenCase {
  const wchar_t* text;
  const wchar_t* tokens;
};

const TokenCase kTokenCases[] = {
    {L"", L""},
    {L"$.Size>=100", L"$.Size|>=|100"},
    {L"$.Size >= 100", L"$.Size|_|>=|_|100"},
    {L"$.Size>100", L"$.Size|>|100"},
    {L"$.Size<100", L"$.Size|<|100"},
    {L"$.Size<=100", L"$.Size|<=|100"},
    {L"a=b", L"a|=|b"},
    {L"a!=b", L"a|!=|b"},
    {L"a != b", L"a|_|!=|_|b"},
    // A lone "!" is an ordinary character, also at the end of the text.
    {L"a!b", L"a!b"},
    {L"wow!", L"wow!"},
    {L"!", L"!"},
    {L"!!=", L"!|!="},
    // Operator words by longest prefix, only at the start of a token.
    {L"ORANGE", L"OR|ANGE"},
    {L"EXIF", L"E|XIF"},
    {L"File", L"F|ile"},
    {L"IFIND", L"IFIND"},
    {L"IREGEXP", L"IREGEXP"},
    {L"INEQ", L"INEQ"},
    {L"INE x", L"INE|_|x"},
    {L"REGEXPx", L"REGEXP|x"},
    {L"aOR", L"aOR"},
    {L"or", L"or"},
    {L"NEQ", L"NEQ"},
    {L"a OR b", L"a|_|OR|_|b"},
    {L"$.Name LIKE *.jpg", L"$.Name|_|LIKE|_|*.jpg"},
    {L"(a)", L"(|a|)"},
    {L"((", L"(|("},
    {L"  ", L"_|_"},
    // Tabs and line breaks join the token.
    {L"a\tb\nc", L"a\tb\nc"},
    // Strings: quotes kept, escapes applied.
    {L"\"a b\"", L"\"a b\""},
    {L"x\"a\"y", L"x|\"a\"|y"},
    {L"\"a \\\"b\\\" c\"", L"\"a \"b\" c\""},
    {L"\"a\\\\b\"", L"\"a\\b\""},
    // An escape waits across other characters for the next quote.
    {L"\"\\ab\"c\"", L"\"ab\"c\""},
    {L"\"abc", L"\"abc"},
    {L"\"", L"\""},
    {L"\"(=)\"", L"\"(=)\""},
    {L"\"2010/05/01 12:30\"", L"\"2010/05/01 12:30\""},
    {L"CATALOG $.Name = a", L"CATALOG|_|$.Name|_|=|_|a"},
};

TEST(QueryScanner, TokenTable) {
  for (const TokenCase& c : kTokenCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    EXPECT_EQ(c.tokens, Tokens(c.text));
  }
}

TEST(QueryScanner, TokensKnowWhereTheyStand) {
  const std::wstring text = L"$.Size>=100 \"a\\\"b\" ORx";
  QueryScanner scanner(text.c_str(), text.size());
  std::vector<QueryScanToken> tokens = ScanQueryToken(scanner);
  ASSERT_EQ(8u, tokens.size());
  struct Span {
    size_t pos, len;
  };
  const Span kSpans[] = {{0, 6}, {6, 2}, {8, 3}, {11, 1}, {12, 6}, {18, 1}, {19, 2}, {21, 1}};
  for (size_t i = 0; i < tokens.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kSpans[i].pos, tokens[i].pos);
    EXPECT_EQ(kSpans[i].len, tokens[i].len);
  }
  // The string's span covers the escape that its text dropped.
  EXPECT_EQ(L"\"a\"b\"", tokens[4].text);
  EXPECT_EQ(L"OR", tokens[6].text);
  EXPECT_EQ(L"x", tokens[7].text);
}

TEST(QueryScanner, OperatorMatchGivesBackWhatItReadBeyond) {
  const std::wstring text = L"IFINX";
  QueryScanner scanner(text.c_str(), text.size());
  scanner.m_token = L"I";
  scanner.m_pos = 1;
  MatchQueryOperator(scanner);
  ASSERT_EQ(1u, scanner.m_tokens.size());
  EXPECT_EQ(L"IFIN", scanner.m_tokens[0].text);
  EXPECT_EQ(4u, scanner.m_pos);
  EXPECT_TRUE(scanner.m_token.empty());
}

TEST(QueryScanner, StringReadStopsAfterItsQuote) {
  const std::wstring text = L"\"ab\"cd";
  QueryScanner scanner(text.c_str(), text.size());
  scanner.m_token = L"\"";
  scanner.m_pos = 1;
  ScanQueryString(scanner);
  EXPECT_EQ(L"\"ab\"", scanner.m_token);
  EXPECT_EQ(4u, scanner.m_pos);
}

}  // namespace
