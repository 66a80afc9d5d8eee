// The comparison operators of the query language and their codes.
#pragma once

#include <string>

enum class QueryOperator : int {
  Equal = 0,           // "="
  NotEqual = 1,        // "!="
  LessOrEqual = 2,     // "<="
  Less = 3,            // "<"
  GreaterOrEqual = 4,  // ">="
  Greater = 5,         // ">"
  Eq = 6,              // "EQ"
  Neq = 7,             // "NEQ"
  Ieq = 8,             // "IEQ"
  Ineq = 9,            // "INEQ"
  Find = 10,           // "FIND"
  Ifind = 11,          // "IFIND"
  Like = 12,           // "LIKE"
  Ilike = 13,          // "ILIKE"
  Regexp = 14,         // "REGEXP"
  Iregexp = 15,        // "IREGEXP"
};

inline constexpr int kQueryOperatorCount = 16;

// The operator a whole token names; false for any other token.
bool FindQueryOperator(const std::wstring& token, QueryOperator* out);
// The operator as written ("=", "NEQ", ...); empty for a code out of range.
const wchar_t* QueryOperatorText(QueryOperator op);

inline bool IsRegexpOperator(QueryOperator op) { return op == QueryOperator::Regexp || op == QueryOperator::Iregexp; }
