// A typed literal of a query: a property name or the value it is compared
// with, kept with its token as written.
#pragma once

#include <cstdint>
#include <string>

// The numbers 0, 1, 2, 3 and 5 are those saved tools and logs know; the
// 64-bit types carry what does not fit 32 bits (a size of 3 GB, say).
enum class QueryValueType : int {
  None = 0,    // an empty token
  String = 1,  // quoted, or anything that is not a number
  Real = 2,    // digits and points, not all digits
  Int32 = 3,   // decimal digits that fit 32 signed bits
  Int64 = 4,   // decimal digits beyond 32 bits, within 64 signed bits
  UInt32 = 5,  // "0x" and hexadecimal digits, value within 32 bits
  UInt64 = 6,  // hexadecimal beyond 32 bits, or decimal beyond 63 bits
};

class QueryValue {
 public:
  QueryValue() = default;

  // The token as written, quotes included.
  const std::wstring& Text() const { return m_text; }
  QueryValueType Type() const { return m_type; }
  bool IsString() const { return m_type == QueryValueType::String; }
  // A 64-bit type, compared as its exact value.
  bool IsWide() const { return m_type == QueryValueType::Int64 || m_type == QueryValueType::UInt64; }

  // String: the text without its enclosing quotes; Real "%lf"; the integers
  // in decimal; None: empty. Made with the value, so tests copy nothing.
  const std::wstring& ToText() const { return m_asText; }
  // Real as is, the integers by value; others 0.
  double ToReal() const;
  // Real truncated toward zero (INT32_MIN when it does not fit); the
  // integers' low 32 bits; others 0.
  int32_t ToInt32() const;
  // Real truncated toward zero (INT64_MIN when it does not fit); Int32 and
  // Int64 sign-extended, UInt32 and UInt64 as their bits; others 0.
  int64_t ToInt64() const;

  static QueryValue MakeString(std::wstring text, std::wstring data);
  static QueryValue MakeReal(std::wstring text, double value);
  static QueryValue MakeSigned(std::wstring text, int64_t value);    // Int32 or Int64 by range
  static QueryValue MakeUnsigned(std::wstring text, uint64_t value, bool hex);

 private:
  std::wstring m_text;
  QueryValueType m_type = QueryValueType::None;
  std::wstring m_asText;
  double m_real = 0;
  uint64_t m_bits = 0;  // the integers, two's complement for the signed ones
};

// Reads a token: a quoted string; decimal digits with an optional leading
// minus (a lone minus is 0); "0x" or "0X" and hexadecimal digits; digits and
// points (the longest well-formed prefix, so "1.2.3" is 1.2); else a string
// of the token itself. False, with `out` untouched, for a number beyond 64
// bits.
bool ParseQueryValue(const std::wstring& token, QueryValue* out);
