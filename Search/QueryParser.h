// The parser of the query language: tokens (QueryScanner.h) become a tree of
// AND and OR groups (QueryExpression.h).
//
//   query       := ["CATALOG"] sequence       only as the very first token
//   sequence    := alternative { "OR" alternative }
//   alternative := { term }                    juxtaposed terms are ANDed
//   term        := property operator value | "(" sequence ")"
//
// The root is an AND group standing for the whole sequence. A sequence
// holds its one alternative, or one OR group of its alternatives; an
// alternative is an AND group of its terms. Empty groups are allowed: an
// empty query, "()" or a trailing OR give an alternative that holds for
// every target. Parentheses and OR are taken wherever they stand, so a
// pending expression takes its value in whatever group is then open.
#pragma once

#include <string>

#include "Search/QueryExpression.h"
#include "Search/QueryScanner.h"
#include "Search/QueryStatus.h"

// What QuerySearch fills: the root group with the catalog option (the query
// tests catalogs instead of items) and the outcome of the last parse.
struct ParsedQuery : hdx::QuerySearchExpressionGroup {
  bool m_catalog = false;
  QueryParseStatus m_status;
};

// One parse of one text. The text must outlive the parser.
class QueryParser {
 public:
  // A null text fails at once.
  explicit QueryParser(const wchar_t* text);
  QueryParser(const wchar_t* text, size_t length);
  QueryParser(const QueryParser&) = delete;
  QueryParser& operator=(const QueryParser&) = delete;

  // On success the result takes the root's kind and children and the
  // catalog option; on failure it is left alone and Status() says why.
  // Besides the grammar, a REGEXP or IREGEXP value must compile, a number
  // must fit 64 bits, ")" needs its "(", and the text and its nesting stay
  // within kMaxQueryLength and kMaxQueryDepth.
  bool Parse(ParsedQuery* result);
  const QueryParseStatus& Status() const { return m_status; }

 private:
  enum class State { Property, Operator, Value };

  bool ParseTokens(hdx::QuerySearchExpressionGroup& root, bool* catalog);
  bool Fail(QueryCode code, size_t from, size_t to);
  bool FailAt(QueryCode code, const QueryScanToken& token) { return Fail(code, token.pos, token.pos + token.len); }

  const wchar_t* m_text;
  size_t m_length;
  QueryParseStatus m_status;
};

// Turns the OR markers of a sequence group (A1, marker, A2, marker, ...)
// into one OR group holding A1, A2, ... in order; without a marker the
// group stays as it is.
void NormalizeQueryGroup(hdx::QuerySearchExpressionGroup& sequence);

// Parses the text into `target`: on success its tree and catalog option are
// replaced; on failure they stay. Either way target.m_status tells the
// outcome.
bool QuerySearch(ParsedQuery& target, const wchar_t* text);
bool QuerySearch(ParsedQuery& target, const std::wstring& text);

// The text with every line break (CR LF, CR, LF) turned into one blank, as
// the query is parsed; callers keep the text itself with its breaks.
std::wstring QueryTextForParsing(const std::wstring& text);
