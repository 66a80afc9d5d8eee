#include "libfqx/text/fqx_wildcard.h"

#include <boost/regex.hpp>

namespace fqx {

// Immutable once built, so copies of a wildcard share it.
struct FqxWildcard::Compiled {
  std::wstring expression;
  boost::wregex regex;
};

FqxWildcard::FqxWildcard() = default;
FqxWildcard::FqxWildcard(const FqxWildcard& other) = default;
FqxWildcard& FqxWildcard::operator=(const FqxWildcard& other) = default;
FqxWildcard::~FqxWildcard() = default;

bool FqxWildcard::Compile(const wchar_t* mask) {
  if (!mask) return false;
  std::wstring expression = L"^";
  for (const wchar_t* p = mask; *p; ++p) {
    switch (*p) {
      case L'*': expression += L".*"; break;
      case L'?': expression += L'.'; break;
      case L'.': expression += L"[.]"; break;
      default: expression += *p; break;
    }
  }
  expression += L'$';
  // No setlocale here: the program sets LC_CTYPE to "C.UTF-8" once at start,
  // and setting it from a worker thread would race with every other thread.
  auto compiled = std::make_shared<Compiled>();
  try {
    compiled->regex.assign(expression, boost::wregex::perl | boost::wregex::icase | boost::wregex::collate);
  } catch (const boost::regex_error&) {
    return false;
  }
  compiled->expression = std::move(expression);
  m_compiled = std::move(compiled);
  return true;
}

bool FqxWildcard::Match(const std::wstring& name) const {
  if (!m_compiled) return false;
  try {
    return boost::regex_match(name, m_compiled->regex);
  } catch (const std::exception&) {
    // Boost gives up on masks with many stars against long names; a worker
    // must not die of that, and a name we cannot decide is not selected.
    return false;
  }
}

std::wstring FqxWildcard::GetExpression() const {
  return m_compiled ? m_compiled->expression : std::wstring();
}

}  // namespace fqx
