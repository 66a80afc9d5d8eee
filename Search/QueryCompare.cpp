/*
 * Evaluates one query condition. CompareQueryReading dispatches on the property's comparison kind
 * to text, number, real, date, attribute or type tests. Most of these reduce to a three-way
 * comparison that ApplyOrder turns into the operator's answer. Text patterns and masks go through
 * the thread's QueryRunState when one is given; otherwise they are compiled for the single call.
 */
#include "Search/QueryCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Catalog/CatalogItem.h"
#include "Catalog/ListingDate.h"
#include "Search/QueryRunState.h"
#include "Search/ShellWildcard.h"
#include "libfqx/onig/fqx_onig_pattern.h"
#include "util/TextCompare.h"

namespace {

// This is an absolute tolerance. 1.0 and 1.0 + 1e-17 compare equal, but 1e6 and 1e6 + 1e-10
// differ, since the gap exceeds it.
constexpr double kRealEpsilon = 2.220446049250313e-16;

// The order operators applied to a three-way comparison; false for the
// text operators.
bool ApplyOrder(QueryOperator op, int compared) {
  switch (op) {
    case QueryOperator::Equal:
      return compared == 0;
    case QueryOperator::NotEqual:
      return compared != 0;
    case QueryOperator::LessOrEqual:
      return compared <= 0;
    case QueryOperator::Less:
      return compared < 0;
    case QueryOperator::GreaterOrEqual:
      return compared >= 0;
    case QueryOperator::Greater:
      return compared > 0;
    default:
      return false;
  }
}

template <class T>
int ThreeWay(T a, T b) {
  // Only operator< is needed, so the same template serves integers, doubles and file times.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A property of 32 bits against a value written with more: by exact value.
int CompareWide(int64_t property, const QueryValue& value) {
  // A UInt64 value above the int64 maximum lies beyond every 32-bit property, so the property is
  // less. Any other value compares exactly: property 5 against 8589934592 gives -1.
  uint64_t bits = static_cast<uint64_t>(value.ToInt64());
  if (value.Type() == QueryValueType::UInt64 && bits > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return -1;
  return ThreeWay(property, static_cast<int64_t>(bits));
}

bool FindFolded(std::wstring_view text, std::wstring_view value) {
  auto at = std::search(text.begin(), text.end(), value.begin(), value.end(),
                        [](wchar_t a, wchar_t b) { return FoldAscii(a) == FoldAscii(b); });
  // std::search returns the start for an empty value, which equals end() on an empty text, so an
  // empty value is accepted explicitly.
  return at != text.end() || value.empty();
}

bool RegexpFinds(const std::wstring& pattern, bool ignoreCase, std::wstring_view text, QueryRunState* state) {
  if (state) return state->RegexpFinds(pattern, ignoreCase, text);
  // Without a state, an empty text is false before any compiling; a pattern that fails to compile
  // is also false.
  if (text.empty()) return false;
  libfqx_onig::Pattern compiled(nullptr, libfqx_onig::kOptionNone);
  libfqx_onig::Region region;
  return CompileQueryPattern(compiled, pattern, ignoreCase) &&
         compiled.Search(text.data(), text.data() + text.size(), region);
}

bool CompareDate(platform::FILETIME property, QueryOperator op, const QueryValue& value) {
  const std::wstring& text = value.ToText();
  platform::FILETIME wanted;
  // Lengths other than 10 and 16, and text that does not parse, are false for every operator.
  if ((text.size() != 10 && text.size() != 16) || !ParseListingDate(&wanted, text)) return false;
  if (text.size() == 10) {
    platform::SYSTEMTIME st;
    if (!platform::FileTimeToSystemTime(property, &st)) return false;
    // Cutting the property to midnight lets a 10-character day match any time within that day
    // under "=". A property at 14:30 equals its own day.
    st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
    if (!platform::SystemTimeToFileTime(st, &property)) return false;
  }
  return ApplyOrder(op, ThreeWay(property, wanted));
}

bool CompareAttribute(uint32_t attributes, QueryOperator op, const QueryValue& value) {
  static const struct {
    const wchar_t* name;
    uint32_t bit;
  } kAttributes[] = {{L"ReadOnly", 0x1}, {L"Hidden", 0x2}, {L"System", 0x4}, {L"Archive", 0x20}};
  for (const auto& a : kAttributes) {
    // Names match exactly, with case; a name that is not in the list is false.
    if (value.ToText() != a.name) continue;
    if (op == QueryOperator::Equal) return (attributes & a.bit) != 0;
    if (op == QueryOperator::NotEqual) return (attributes & a.bit) == 0;
    // For a known name, every operator other than "=" and "!=" is false.
    return false;
  }
  return false;
}

bool CompareType(int kind, QueryOperator op, const QueryValue& value) {
  bool is;
  if (value.ToText() == L"File")
    is = kind == hdx::ITEM_KIND_FILE || kind == hdx::ITEM_KIND_ARCHIVE;
  else if (value.ToText() == L"Dir")
    is = kind == hdx::ITEM_KIND_FOLDER;
  else
    return false;
  // Unlike attributes, NEQ and INEQ negate here too, and every remaining operator tests equality.
  bool negated = op == QueryOperator::NotEqual || op == QueryOperator::Neq || op == QueryOperator::Ineq;
  return negated ? !is : is;
}

}  // namespace

bool CompareQueryText(const std::wstring& value, QueryOperator op, std::wstring_view property,
                      QueryRunState* state) {
  switch (op) {
    case QueryOperator::Equal:
    case QueryOperator::Eq:
      return property == value;
    case QueryOperator::NotEqual:
    case QueryOperator::Neq:
      return property != value;
    case QueryOperator::Ieq:
      return EqualsAsciiNoCase(property, value);
    case QueryOperator::Ineq:
      return !EqualsAsciiNoCase(property, value);
    case QueryOperator::Find:
      // An empty value is found in every text.
      return property.find(value) != std::wstring_view::npos;
    case QueryOperator::Ifind:
      return FindFolded(property, value);
    case QueryOperator::Like:
    case QueryOperator::Ilike:
      // The shell's mask ignores the case of every letter, so lowering A to Z
      // first, as ILIKE asks, changes nothing.
      return state ? state->WildcardMatches(value, property) : hdx::MatchShellWildcard(property, value);
    case QueryOperator::Regexp:
    case QueryOperator::Iregexp:
      return RegexpFinds(value, op == QueryOperator::Iregexp, property, state);
    default:
      return false;
  }
}

bool CompareQueryReading(QueryCompareKind kind, const QueryReading& reading, QueryOperator op,
                         const QueryValue& value, QueryRunState* state) {
  switch (kind) {
    case QueryCompareKind::Text:
      return CompareQueryText(value.ToText(), op, reading.text, state);
    case QueryCompareKind::Unsigned: {
      // The value's 32 bits are read as unsigned, so a ToInt32 of -1 compares as 4294967295.
      uint32_t property = static_cast<uint32_t>(reading.number);
      if (value.IsWide()) return ApplyOrder(op, CompareWide(property, value));
      return ApplyOrder(op, ThreeWay(property, static_cast<uint32_t>(value.ToInt32())));
    }
    case QueryCompareKind::Signed: {
      // The reading's low 32 bits are read as signed, so 0xFFFFFFFF compares as -1.
      int32_t property = static_cast<int32_t>(static_cast<uint32_t>(reading.number));
      if (value.IsWide()) return ApplyOrder(op, CompareWide(property, value));
      return ApplyOrder(op, ThreeWay(property, value.ToInt32()));
    }
    case QueryCompareKind::Size:
      // The value is read as unsigned 64 bits, so a negative value compares as a very large size.
      return ApplyOrder(op, ThreeWay(reading.number, static_cast<uint64_t>(value.ToInt64())));
    case QueryCompareKind::Real: {
      double a = reading.real, b = value.ToReal();
      // A NaN makes the difference NaN, and `<` on NaN is false, so "=" is false and "!=" true.
      if (op == QueryOperator::Equal) return std::fabs(a - b) < kRealEpsilon;
      if (op == QueryOperator::NotEqual) return !(std::fabs(a - b) < kRealEpsilon);
      // Order operators are false when either side is NaN.
      if (std::isnan(a) || std::isnan(b)) return false;
      return ApplyOrder(op, ThreeWay(a, b));
    }
    case QueryCompareKind::Date:
      return CompareDate(reading.time, op, value);
    case QueryCompareKind::Attribute:
      return CompareAttribute(static_cast<uint32_t>(reading.number), op, value);
    case QueryCompareKind::Type:
      return CompareType(static_cast<int>(reading.number), op, value);
    case QueryCompareKind::None:
      break;
  }
  return false;
}

// This only checks that the pattern compiles; the compiled pattern is discarded.
bool QueryPatternCompiles(const std::wstring& pattern, bool ignoreCase) {
  libfqx_onig::Pattern compiled(nullptr, libfqx_onig::kOptionNone);
  return CompileQueryPattern(compiled, pattern, ignoreCase);
}
