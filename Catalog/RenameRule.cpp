/*
 * Implements the bulk rename. Prepare lowers the plain search text or compiles the expression
 * once. Rename then builds each new name, either by replacing every non-overlapping plain
 * occurrence or by walking the expression's matches from left to right, expanding the template for
 * each replacement. The compiled expression sits behind a shared pointer to const, so copies of a
 * rule share it.
 */
#include "Catalog/RenameRule.h"

#include <boost/regex.hpp>

#include <cwctype>

namespace hdx {

struct CompiledRenamePattern {
  boost::wregex regex;
};

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Simple lower case, one character for one, so positions found in the
// lowered copy hold in the name itself.
std::wstring LowerSameLength(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

std::wstring PaddedNumber(long long value, int digits) {
  std::wstring text = std::to_wstring(value);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), L'0');
  return text;
}

}  // namespace

std::wstring ExpandRenameTemplate(std::wstring_view pattern, bool regex, bool extended, int counter,
                                  const std::vector<std::wstring>& groups) {
  std::wstring out;
  // Holds the last character read, for escapes; e.g. "\$1" gives "$1": the "$" is literal and the
  // "1" is then copied plainly.
  wchar_t previous = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    if (c == L'\\') {
      if (previous == L'\\') out += L'\\';
      previous = c;
      continue;
    }
    if (c == L'$' && previous == L'\\') {
      out += c;
      previous = c;
      continue;
    }
    if (c == L'$') {
      const wchar_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
      const wchar_t digit = i + 2 < pattern.size() ? pattern[i + 2] : 0;
      // Only one digit is read, so "$12" is group 1 followed by "2".
      if (regex && IsDigit(next)) {
        const size_t group = static_cast<size_t>(next - L'0');
        if (group < groups.size()) out += groups[group];
        ++i;
      } else if (extended && (next == L'N' || next == L'n') && digit >= L'1' && digit <= L'9') {
        // Adding 1LL keeps the increment from overflowing int.
        out += PaddedNumber(next == L'N' ? counter : counter + 1LL, digit - L'0');
        i += 2;
      }
      // A "$" that starts no token is dropped.
      continue;
    }
    // NUL characters in the template are skipped and leave previous as it was.
    if (c == 0) continue;
    out += c;
    previous = c;
  }
  return out;
}

RenameRule::RenameRule() = default;
RenameRule::~RenameRule() = default;
RenameRule::RenameRule(const RenameRule&) = default;
RenameRule& RenameRule::operator=(const RenameRule&) = default;

bool RenameRule::Prepare() {
  // Cleared first, so a failed compile leaves no earlier expression behind and RenameRegex then
  // returns false.
  m_compiled.reset();
  m_plainSearch = m_ignoreCase ? LowerSameLength(m_search) : m_search;
  if (!m_regex) return true;
  auto compiled = std::make_shared<CompiledRenamePattern>();
  try {
    boost::wregex::flag_type flags = boost::wregex::perl | boost::wregex::collate;
    if (m_ignoreCase) flags |= boost::wregex::icase;
    compiled->regex.assign(m_search, flags);
  } catch (const std::exception&) {
    return false;
  }
  m_compiled = std::move(compiled);
  return true;
}

bool RenameRule::Rename(const std::wstring& name, std::wstring* out) const {
  if (!m_regex) {
    *out = RenamePlain(name);
    return true;
  }
  return RenameRegex(name, out);
}

std::wstring RenameRule::RenamePlain(const std::wstring& name) const {
  if (m_plainSearch.empty()) return name;
  const std::wstring haystack = m_ignoreCase ? LowerSameLength(name) : name;
  // Expanded once per name: plain mode has no groups, and the counter stays fixed for the call.
  const std::wstring replacement =
      m_extended ? ExpandRenameTemplate(m_replacement, false, true, m_counter, {}) : m_replacement;
  std::wstring result;
  size_t from = 0;
  // Each search starts past the previous hit, so hits never overlap: "aa" in "aaa" replaced by "x"
  // gives "xa".
  for (size_t at = haystack.find(m_plainSearch); at != std::wstring::npos;
       at = haystack.find(m_plainSearch, from)) {
    result.append(name, from, at - from);
    result += replacement;
    from = at + m_plainSearch.size();
  }
  result.append(name, from, std::wstring::npos);
  return result;
}

bool RenameRule::RenameRegex(const std::wstring& name, std::wstring* out) const {
  if (!m_compiled) return false;
  // An empty name gives an empty result without running the expression, even one that matches
  // empty text.
  if (name.empty()) {
    out->clear();
    return true;
  }
  std::wstring result;
  const auto begin = name.begin(), end = name.end();
  auto position = begin;
  try {
    while (true) {
      boost::wsmatch match;
      // Past the first search the text before the position is there for
      // anchors and word boundaries: "^" matches at the start only.
      auto flags = boost::match_default;
      if (position != begin) flags |= boost::match_prev_avail | boost::match_not_bob;
      if (!boost::regex_search(position, end, match, m_compiled->regex, flags)) {
        result.append(position, end);
        break;
      }
      std::vector<std::wstring> groups;
      // At most ten groups, all that "$0" to "$9" can name.
      for (size_t g = 0; g < match.size() && g < 10; ++g)
        groups.push_back(match[static_cast<int>(g)].matched ? match[static_cast<int>(g)].str() : std::wstring());
      result.append(position, match[0].first);
      result += ExpandRenameTemplate(m_replacement, true, m_extended, m_counter, groups);
      if (match[0].first != match[0].second) {
        position = match[0].second;
        continue;
      }
      // An empty match copies one character and moves past it, so the loop always advances; e.g.
      // "x*" replaced by "-" on "ab" gives "-a-b-".
      if (match[0].first == end) break;
      result += *match[0].first;
      position = match[0].first + 1;
    }
  } catch (const std::exception&) {
    // Boost gives up on expressions that grow too costly for a text.
    return false;
  }
  *out = std::move(result);
  return true;
}

}  // namespace hdx
