#include "libfqx/text/fqx_wildcard.h"

#include <cwchar>
#include <locale>
#include <new>

#include <boost/regex.hpp>

namespace fqx {
namespace {

// The make-catalog filters' masks: regular expressions with "*", "?" and "."
// turned into their file-name meaning.
std::wstring RegexMaskExpression(const wchar_t* first, const wchar_t* last) {
  std::wstring expression = L"^";
  for (const wchar_t* p = first; p != last; ++p) {
    switch (*p) {
      case L'*': expression += L".*"; break;
      case L'?': expression += L'.'; break;
      case L'.': expression += L"[.]"; break;
      default: expression += *p; break;
    }
  }
  expression += L'$';
  return expression;
}

bool IsAsciiAlnum(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The shell's masks: a backslash before an ASCII character that is no letter
// or digit always means the character itself, and no other character has a
// meaning of its own (a backslash before a letter or digit would make one:
// "\d", "\1"). NUL goes as a hexadecimal escape. A run of stars is one star
// to the shell and costs the matcher dearly, so it becomes one.
std::wstring ShellMaskExpression(const wchar_t* first, const wchar_t* last) {
  std::wstring expression = L"^";
  for (const wchar_t* p = first; p != last; ++p) {
    const wchar_t c = *p;
    if (c == L'*') {
      if (p == first || p[-1] != L'*') expression += L".*";
    } else if (c == L'?') {
      expression += L'.';
    } else if (c == L'\0') {
      expression += L"\\x{0}";
    } else if (c < 0x80 && !IsAsciiAlnum(c)) {
      expression += L'\\';
      expression += c;
    } else {
      expression += c;
    }
  }
  expression += L'$';
  return expression;
}

// Boost folds case through the regex's locale; the classic one folds A to Z
// only, so shell masks get one that knows every script. Made once: building a
// locale is costly, and a shared const locale is safe on every thread.
const std::locale& UnicodeLocale() {
  static const std::locale locale = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  return locale;
}

}  // namespace

// Immutable once built, so copies of a wildcard share it.
struct FqxWildcard::Compiled {
  std::wstring expression;
  boost::wregex regex;
};

FqxWildcard::FqxWildcard() = default;
FqxWildcard::FqxWildcard(const FqxWildcard& other) = default;
FqxWildcard& FqxWildcard::operator=(const FqxWildcard& other) = default;
FqxWildcard::~FqxWildcard() = default;

bool FqxWildcard::Compile(const wchar_t* mask, WildcardSyntax syntax) {
  if (!mask) return false;
  return Compile(mask, mask + std::wcslen(mask), syntax);
}

bool FqxWildcard::Compile(const wchar_t* first, const wchar_t* last, WildcardSyntax syntax) {
  if (!first && !last) first = last = L"";  // an empty view
  if (!first || !last || last < first) return false;
  const bool shell = syntax == WildcardSyntax::kShellMask;
  std::wstring expression = shell ? ShellMaskExpression(first, last) : RegexMaskExpression(first, last);
  // No setlocale here: the program sets LC_CTYPE to "C.UTF-8" once at start,
  // and setting it from a worker thread would race with every other thread.
  auto compiled = std::make_shared<Compiled>();
  try {
    if (shell) {
      compiled->regex.imbue(UnicodeLocale());
      compiled->regex.assign(expression, boost::wregex::perl | boost::wregex::icase | boost::wregex::mod_s);
    } else {
      compiled->regex.assign(expression, boost::wregex::perl | boost::wregex::icase | boost::wregex::collate);
    }
  } catch (const std::bad_alloc&) {
    throw;  // no memory is no answer: a mask taken as matching nothing would be a wrong one
  } catch (const std::exception&) {
    return false;
  }
  compiled->expression = std::move(expression);
  m_compiled = std::move(compiled);
  return true;
}

bool FqxWildcard::Match(const std::wstring& name) const { return Match(name.data(), name.data() + name.size()); }

bool FqxWildcard::Match(const wchar_t* first, const wchar_t* last) const {
  if (!first && !last) first = last = L"";  // an empty view
  if (!m_compiled || !first || !last || last < first) return false;
  try {
    return boost::regex_match(first, last, m_compiled->regex);
  } catch (const std::bad_alloc&) {
    throw;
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
