/*
 * Small text helpers: adding or removing one pair of surrounding double quotes, plain substring
 * replacement with backslash doubling built on it, comma grouping of a digit string, and
 * ASCII-only case-insensitive comparison. Null C strings are taken as empty.
 */
#include "libfqx/text/fqx_string_helpers.h"

#include <string_view>
#include <utility>

namespace fqx {
namespace {

template <class Char>
bool IsQuoted(std::basic_string_view<Char> text) {
  // The size must exceed 1, so a lone '"' counts as unquoted, and Quote turns it into three
  // quotes.
  return text.size() > 1 && text.front() == Char('"') && text.back() == Char('"');
}

template <class Char>
std::basic_string<Char> Quote(std::basic_string_view<Char> text) {
  if (IsQuoted(text)) return std::basic_string<Char>(text);
  std::basic_string<Char> out;
  out.reserve(text.size() + 2);
  out.push_back(Char('"'));
  out.append(text);
  out.push_back(Char('"'));
  return out;
}

std::wstring Unquote(std::wstring_view text) {
  // Only one pair is removed: ""x"" becomes "x".
  if (IsQuoted(text)) text = text.substr(1, text.size() - 2);
  return std::wstring(text);
}

}  // namespace

std::string QuoteA(const char* text) { return Quote(std::string_view(text ? text : "")); }

std::wstring QuoteW(const wchar_t* text) { return Quote(std::wstring_view(text ? text : L"")); }

std::wstring QuoteW(const std::wstring& text) { return Quote(std::wstring_view(text)); }

std::wstring UnquoteW(const wchar_t* text) { return Unquote(text ? text : L""); }

std::wstring UnquoteW(const std::wstring& text) { return Unquote(text); }

void ReplaceAll(const std::wstring& text, const std::wstring& from, std::wstring& out,
                const std::wstring& to) {
  // An empty pattern would match at every position, so the text is copied unchanged.
  if (text.empty() || from.empty()) {
    out = text;
    return;
  }
  std::wstring result;
  result.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    // Matches are taken left to right without overlap, and inserted text is never rescanned, so
    // doubling backslashes cannot loop.
    if (text.compare(pos, from.size(), from) == 0) {
      result += to;
      pos += from.size();
    } else {
      result.push_back(text[pos]);
      ++pos;
    }
  }
  out = std::move(result);
}

std::wstring EscapeBackslashes(const std::wstring& text) {
  std::wstring out;
  ReplaceAll(text, L"\\", out, L"\\\\");
  return out;
}

std::wstring UnescapeBackslashes(const std::wstring& text) {
  std::wstring out;
  // Pairs are consumed left to right: three backslashes become two.
  ReplaceAll(text, L"\\\\", out, L"\\");
  return out;
}

// Example: "1234567" has n = 7; commas go before i = 1 and i = 4, where (7 - i) % 3 == 0, giving
// "1,234,567".
std::wstring AddThousandsSeparators(const std::wstring& digits) {
  const size_t n = digits.size();
  if (n <= 2) return digits;
  std::wstring out;
  out.reserve(n + (n - 1) / 3);
  out.push_back(digits[0]);
  for (size_t i = 1; i < n; ++i) {
    if ((n - i) % 3 == 0) out.push_back(L',');
    out.push_back(digits[i]);
  }
  return out;
}

bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  // Only A to Z fold; every other character, full-width letters included, must match exactly.
  auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool EndsWithIgnoringAsciiCase(std::wstring_view text, std::wstring_view tail) {
  return text.size() >= tail.size() && EqualsIgnoringAsciiCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace fqx
