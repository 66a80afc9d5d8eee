/*
 * Turns a query token into a typed QueryValue and reads it back out. ParseQueryValue tries the
 * token's forms in a fixed order: empty, quoted, signed decimal, hexadecimal, digits with points,
 * then plain text. It passes the text and the number to one of the Make factories, which pick the
 * type from the value's range and build the text form at once. The accessors then read m_real or
 * m_bits by type. The signed integers keep their two's-complement bits in m_bits, so the
 * conversions reinterpret those bits.
 */
#include "Search/QueryValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "Columns/DecimalText.h"
#include "libfqx/text/fqx_string_helpers.h"

namespace {

// This is the largest positive signed magnitude. Decimal values above it become UInt64, and a
// negative magnitude may exceed it by exactly one.
constexpr uint64_t kInt64Max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Every character passes `accept`, a minus being allowed first.
template <class Accept>
bool AllSigned(const std::wstring& token, Accept accept) {
  for (size_t i = 0; i < token.size(); ++i)
    if (!accept(token[i]) && !(i == 0 && token[i] == L'-')) return false;
  return true;
}

// Accumulates digits of `base` into a 64-bit magnitude; false on overflow.
bool Accumulate(const std::wstring& token, size_t from, unsigned base, uint64_t* out) {
  uint64_t value = 0;
  for (size_t i = from; i < token.size(); ++i) {
    // Decimal digits also go through HexDigit; both callers check the characters first, so the
    // cast never sees -1.
    unsigned digit = static_cast<unsigned>(HexDigit(token[i]));
    // This refuses a step that would pass 2^64-1. For "18446744073709551616", value
    // 1844674407370955161 exceeds (max-6)/10 = 1844674407370955160 at the last digit, while the
    // last digit of "...615" still fits.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / base) return false;
    value = value * base + digit;
  }
  *out = value;
  return true;
}

int64_t TruncateToInt64(double value) {
  double t = std::trunc(value);
  // 2^63 is exact as a double; every double below it fits.
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(t);
}

// The longest well-formed prefix of digits, points and a leading minus;
// 0 when there is none.
double ReadReal(const std::wstring& token) {
  std::string narrow(token.begin(), token.end());  // digits, points, minus: ASCII
  double value = 0;
  auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the double range: an infinity when the whole part has a digit
    // other than zero, else a value too small to hold, as the C conversion.
    size_t point = narrow.find('.', 0);
    // This tests for a digit other than zero before the point (npos when there is no point). "1"
    // followed by 400 zeros gives HUGE_VAL, while "0.000…1" too small to hold gives 0.
    bool large = narrow.find_first_of("123456789") < point;
    double magnitude = large ? HUGE_VAL : 0.0;
    return narrow[0] == '-' ? -magnitude : magnitude;
  }
  // Any other failure, such as "-", "." or "-.", reads as 0.
  return ec == std::errc() ? value : 0.0;
}

}  // namespace

QueryValue QueryValue::MakeString(std::wstring text, std::wstring data) {
  QueryValue v;
  v.m_text = std::move(text);
  v.m_type = QueryValueType::String;
  v.m_asText = std::move(data);
  return v;
}

QueryValue QueryValue::MakeReal(std::wstring text, double value) {
  QueryValue v;
  v.m_text = std::move(text);
  v.m_type = QueryValueType::Real;
  v.m_real = value;
  v.m_asText = FormatFixed(value, 6);
  return v;
}

QueryValue QueryValue::MakeSigned(std::wstring text, int64_t value) {
  QueryValue v;
  v.m_text = std::move(text);
  // For example, -5 becomes Int32 and 3000000000 becomes Int64.
  bool narrow = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
  v.m_type = narrow ? QueryValueType::Int32 : QueryValueType::Int64;
  v.m_bits = static_cast<uint64_t>(value);
  v.m_asText = std::to_wstring(value);
  return v;
}

QueryValue QueryValue::MakeUnsigned(std::wstring text, uint64_t value, bool hex) {
  QueryValue v;
  v.m_text = std::move(text);
  if (hex)
    v.m_type = value <= std::numeric_limits<uint32_t>::max() ? QueryValueType::UInt32 : QueryValueType::UInt64;
  else
    v.m_type = value <= kInt64Max ? QueryValueType::Int64 : QueryValueType::UInt64;
  v.m_bits = value;
  v.m_asText = std::to_wstring(value);
  return v;
}

double QueryValue::ToReal() const {
  switch (m_type) {
    case QueryValueType::Real:
      return m_real;
    case QueryValueType::Int32:
    case QueryValueType::Int64:
      // The bits are read back as signed, so a stored -5 gives -5.0 and not 2^64-5.
      return static_cast<double>(static_cast<int64_t>(m_bits));
    case QueryValueType::UInt32:
    case QueryValueType::UInt64:
      return static_cast<double>(m_bits);
    default:
      return 0;
  }
}

int32_t QueryValue::ToInt32() const {
  switch (m_type) {
    case QueryValueType::Real:
      return TruncateToInt32(m_real);
    case QueryValueType::Int32:
    case QueryValueType::Int64:
    case QueryValueType::UInt32:
    case QueryValueType::UInt64:
      // Only the low 32 bits are kept, so 5000000000 gives 705032704.
      return static_cast<int32_t>(static_cast<uint32_t>(m_bits));
    default:
      return 0;
  }
}

int64_t QueryValue::ToInt64() const {
  switch (m_type) {
    case QueryValueType::Real:
      return TruncateToInt64(m_real);
    case QueryValueType::Int32:
    case QueryValueType::Int64:
    case QueryValueType::UInt32:
    case QueryValueType::UInt64:
      // The bits are taken as they are, so a UInt64 of 2^64-1 gives -1.
      return static_cast<int64_t>(m_bits);
    default:
      return 0;
  }
}

bool ParseQueryValue(const std::wstring& token, QueryValue* out) {
  if (token.empty()) {
    *out = QueryValue();
    return true;
  }
  if (token[0] == L'"') {
    *out = QueryValue::MakeString(token, fqx::UnquoteW(token));
    return true;
  }
  if (AllSigned(token, IsDigit)) {
    bool negative = token[0] == L'-';
    uint64_t magnitude;
    // A lone "-" accumulates nothing and yields 0.
    if (!Accumulate(token, negative ? 1 : 0, 10, &magnitude)) return false;
    if (!negative) {
      *out = magnitude <= kInt64Max ? QueryValue::MakeSigned(token, static_cast<int64_t>(magnitude))
                                    : QueryValue::MakeUnsigned(token, magnitude, false);
      return true;
    }
    // For example, "-9223372036854775808" (2^63) is accepted and becomes INT64_MIN, while
    // "-9223372036854775809" is refused.
    if (magnitude > kInt64Max + 1) return false;
    // -2^63 has no positive counterpart: negate in unsigned arithmetic.
    *out = QueryValue::MakeSigned(token, static_cast<int64_t>(0 - magnitude));
    return true;
  }
  // "0x" alone or with a non-hex digit falls through; its 'x' then fails the real test, so it ends
  // as a string.
  if (token.size() > 2 && token[0] == L'0' && (token[1] == L'x' || token[1] == L'X')) {
    bool hex = true;
    for (size_t i = 2; i < token.size() && hex; ++i) hex = HexDigit(token[i]) >= 0;
    if (hex) {
      uint64_t value;
      if (!Accumulate(token, 2, 16, &value)) return false;
      *out = QueryValue::MakeUnsigned(token, value, true);
      return true;
    }
  }
  if (AllSigned(token, [](wchar_t c) { return IsDigit(c) || c == L'.'; })) {
    *out = QueryValue::MakeReal(token, ReadReal(token));
    return true;
  }
  *out = QueryValue::MakeString(token, token);
  return true;
}
