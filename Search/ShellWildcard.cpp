#include "Search/ShellWildcard.h"

namespace hdx {

bool ShellWildcard::Compile(std::wstring_view mask) {
  if (!m_wildcard.Compile(mask.data(), mask.data() + mask.size(), fqx::WildcardSyntax::kShellMask)) return false;
  m_compiled = true;
  return true;
}

bool ShellWildcard::Match(std::wstring_view text) const {
  return m_compiled && m_wildcard.Match(text.data(), text.data() + text.size());
}

bool MatchShellWildcard(std::wstring_view text, std::wstring_view mask) {
  ShellWildcard wildcard;
  return wildcard.Compile(mask) && wildcard.Match(text);
}

}  // namespace hdx
