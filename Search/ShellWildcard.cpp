#include "Search/ShellWildcard.h"

#include <locale.h>
#include <wctype.h>

namespace hdx {
namespace {

// The case rule the matcher applies to shell masks: lower case in the
// C.UTF-8 locale, both sides.
locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

inline wchar_t Lower(wchar_t c, locale_t locale) {
  if (static_cast<unsigned long>(c) < 0x80) return (c >= L'A' && c <= L'Z') ? c + (L'a' - L'A') : c;
  return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), locale));
}

// `run` (no stars) against `text` of the same length.
bool RunMatches(std::wstring_view run, std::wstring_view text, locale_t locale) {
  for (size_t i = 0; i < run.size(); ++i)
    if (run[i] != L'?' && run[i] != text[i] && Lower(run[i], locale) != Lower(text[i], locale)) return false;
  return true;
}

}  // namespace

bool ShellWildcard::Compile(std::wstring_view mask) {
  if (!m_wildcard.Compile(mask.data(), mask.data() + mask.size(), fqx::WildcardSyntax::kShellMask)) return false;
  m_compiled = true;
  const size_t first = mask.find(L'*');
  m_star = first != std::wstring_view::npos;
  m_length = 0;
  for (wchar_t c : mask)
    if (c != L'*') ++m_length;
  m_head.assign(mask.substr(0, first));
  m_tail.assign(m_star ? mask.substr(mask.rfind(L'*') + 1) : std::wstring_view());
  return true;
}

bool ShellWildcard::Passes(std::wstring_view text) const {
  const locale_t locale = Utf8Locale();
  if (!locale) return true;  // no knowledge of the matcher's case rule: leave it all to the matcher
  if (text.size() < m_length || (!m_star && text.size() != m_length)) return false;
  return RunMatches(m_head, text.substr(0, m_head.size()), locale) &&
         RunMatches(m_tail, text.substr(text.size() - m_tail.size()), locale);
}

bool ShellWildcard::Match(std::wstring_view text) const {
  return m_compiled && Passes(text) && m_wildcard.Match(text.data(), text.data() + text.size());
}

bool MatchShellWildcard(std::wstring_view text, std::wstring_view mask) {
  ShellWildcard wildcard;
  return wildcard.Compile(mask) && wildcard.Match(text);
}

}  // namespace hdx
