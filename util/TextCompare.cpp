#include "util/TextCompare.h"

#include <locale.h>
#include <wctype.h>

#include "platform/utf16.h"

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

int CompareAsciiNoCase(std::wstring_view a, std::wstring_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    wchar_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
    if (x == y) continue;
    // Order by UTF-16 units, so characters beyond the BMP sort as the
    // surrogates they are on Windows.
    std::wstring_view ux(&x, 1), uy(&y, 1);
    return platform::CompareUtf16Units(ux, uy);
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

wchar_t FoldNoCase(wchar_t c) {
  // Nearly every name is ASCII: the locale only for the rest.
  if (c < 0x80) return FoldAscii(c);
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  if (!locale) return c;
  return static_cast<wchar_t>(towlower_l(towupper_l(static_cast<wint_t>(c), locale), locale));
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldNoCase(a[i]) != FoldNoCase(b[i])) return false;
  return true;
}
