// The outcome of reading a query text, and the bounds a text may not pass.
#pragma once

#include <cstddef>
#include <string>

// What the query dialogs and the command-line tool show for any refused text.
inline constexpr const wchar_t* kQuerySyntaxErrorText = L"構文エラー";

// Longer texts are refused before they are scanned, so the token list and
// the tree stay small whatever is pasted in.
inline constexpr size_t kMaxQueryLength = 65536;
// Parentheses nested deeper are refused; evaluation, printing and releasing
// a tree recurse, and this keeps their depth small.
inline constexpr int kMaxQueryDepth = 64;

enum class QueryCode {
  Ok = 0,
  NullText,            // no text at all
  TooLong,             // more than kMaxQueryLength characters
  TooDeep,             // parentheses nested beyond kMaxQueryDepth
  MisplacedOperator,   // an operator that does not follow a property
  NumberAsProperty,    // a property token that reads as a number
  MissingOperator,     // a second value where an operator belongs
  NumberTooLarge,      // a number beyond 64 bits
  BadPattern,          // a REGEXP or IREGEXP value that does not compile
  UnopenedGroup,       // ")" without its "("
  UnclosedGroup,       // "(" never closed
  Incomplete,          // an expression left without its operator or value
};

// Where a text failed: the character offset and length of the part at
// fault, and that part itself, so a dialog can select it.
struct QueryParseStatus {
  QueryCode code = QueryCode::Ok;
  size_t position = 0;
  size_t length = 0;
  std::wstring fragment;

  bool ok() const { return code == QueryCode::Ok; }
};

// A short English name of the code, for logs and tests.
const char* QueryCodeName(QueryCode code);
