#include "util/TextCompare.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <string>

namespace {

// The folding is the same whatever locale the process runs under: the
// window and the tools set C.UTF-8, a test or a library user may not.
// Letters whose lower cases share one upper case are equal, as on a file
// system that folds names to upper case (exFAT, NTFS).
TEST(TextCompare, EqualsNoCaseFoldsByUnicodeWhateverTheProcessLocale) {
  const std::string before = ::setlocale(LC_CTYPE, nullptr);
  ::setlocale(LC_CTYPE, "C");
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool equal;
  };
  const Case cases[] = {
      {L"Doc.hdxc", L"DOC.HDXC", true}, {L"Ärger", L"äRGER", true},     {L"ΣΟΦΙΑ", L"σοφια", true},
      {L"ＡＢ", L"ａｂ", true},         {L"straße", L"STRASSE", false}, {L"a", L"b", false},
      {L"\u03c3x", L"\u03c2x", true},     {L"\u03a3X", L"\u03c2x", true},   {L"\u03c3\u03c2", L"\u03a3\u03a3", true},
      {L"\u017f", L"S", true},           {L"\u017f", L"s", true},           {L"\u0131", L"I", true},
      {L"\u0131", L"i", true},           {L"\u03c2", L"\u03c4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.equal, EqualsNoCase(c.a, c.b)) << static_cast<int>(c.a[0]);
  ::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
