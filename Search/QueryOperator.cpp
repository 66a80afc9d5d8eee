/*
 * Maps operator tokens to QueryOperator codes and back through one table indexed by the code, so
 * the table's order must follow the enum's values.
 */
#include "Search/QueryOperator.h"

namespace {

const wchar_t* const kOperatorTexts[kQueryOperatorCount] = {
    L"=",  L"!=",  L"<=",   L"<",    L">=",    L">",     L"EQ",     L"NEQ",
    L"IEQ", L"INEQ", L"FIND", L"IFIND", L"LIKE", L"ILIKE", L"REGEXP", L"IREGEXP",
};

}  // namespace

// The match is exact and case-sensitive: "eq" is no operator.
bool FindQueryOperator(const std::wstring& token, QueryOperator* out) {
  for (int i = 0; i < kQueryOperatorCount; ++i)
    if (token == kOperatorTexts[i]) {
      *out = static_cast<QueryOperator>(i);
      return true;
    }
  return false;
}

const wchar_t* QueryOperatorText(QueryOperator op) {
  int i = static_cast<int>(op);
  return i >= 0 && i < kQueryOperatorCount ? kOperatorTexts[i] : L"";
}
