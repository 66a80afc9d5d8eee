// The lexer of the query language: a query text becomes a list of tokens.
//
// A blank, "(", ")", "=" and "!=" are tokens of their own (blanks too; the
// parser skips them). "<" and ">", and an upper-case E, F, I, L, O or R that
// starts a token, begin an operator that is matched by longest prefix
// against kQueryScannerTokens, so "$.Size>=100" splits like "$.Size >= 100"
// and "ORANGE" scans as "OR" and "ANGE". A double quote starts a string
// that runs to the next unescaped quote (or the end of the text); a
// backslash makes the next quote or backslash literal and is dropped.
// Every other character, tabs and line breaks included, joins the token.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Multi-character operators matched by prefix, in this order.
inline constexpr const wchar_t* kQueryScannerTokens[] = {
    L"<=", L">=", L"FIND", L"IFIND", L"LIKE", L"ILIKE", L"REGEXP", L"IREGEXP", L"EQ", L"IEQ", L"INEQ", L"OR",
};

// One token: its text (a string's escapes already applied) and the span of
// the query text it came from.
struct QueryScanToken {
  std::wstring text;
  size_t pos = 0;
  size_t len = 0;
};

// The state of one scan. The text must outlive the scanner. One thread.
struct QueryScanner {
  QueryScanner(const wchar_t* text, size_t length) : m_text(text), m_length(length) {}

  const wchar_t* m_text;
  size_t m_length;
  size_t m_pos = 0;                      // next character to read
  std::wstring m_token;                  // the current token
  size_t m_tokenStart = 0;               // where the current token began
  std::vector<QueryScanToken> m_tokens;  // tokens produced so far
};

// Scans the whole text; the result is also left in scanner.m_tokens.
std::vector<QueryScanToken> ScanQueryToken(QueryScanner& scanner);

// With the current token holding the one character that starts an
// operator (the read position just after it): reads on while the token is a
// prefix of some entry of kQueryScannerTokens, appends the longest such
// prefix as a token, gives the characters read beyond it back to the input
// and empties the current token.
void MatchQueryOperator(QueryScanner& scanner);

// With the current token holding the opening double quote: reads the rest
// of the string into it, the closing quote included when there is one.
// Does not flush the token.
void ScanQueryString(QueryScanner& scanner);
