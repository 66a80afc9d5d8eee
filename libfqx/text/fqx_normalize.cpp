/*
 * Converts ASCII letters, digits, symbols and katakana between half-width and full-width forms,
 * and can change letter case, all steered by one flags word. Source flags (kNormalizeHalfWidth,
 * kNormalizeFullWidth) pick which characters are touched, and target flags (kNormalizeToHalfWidth,
 * kNormalizeToFullWidth) pick what they become. NormalizeChar tries letters, then symbols, then
 * digits, each only when its class flag is set. NormalizeString applies NormalizeChar and, to
 * characters it leaves unchanged, the katakana tables, which can join a half-width base with its
 * following voicing mark or split a full-width voiced letter into base and mark.
 */
#include "libfqx/text/fqx_normalize.h"

#include <string_view>

namespace fqx {
namespace {

// Full-width forms of ASCII sit 0xFEE0 above it.
constexpr wchar_t kFullWidthOffset = 0xFEE0;
// Upper and lower letters differ by this much in both ASCII and the full-width block.
constexpr wchar_t kCaseOffset = 0x20;

bool IsAsciiUpper(wchar_t c) { return c >= L'A' && c <= L'Z'; }
bool IsAsciiLower(wchar_t c) { return c >= L'a' && c <= L'z'; }
bool IsFullUpper(wchar_t c) { return c >= 0xFF21 && c <= 0xFF3A; }
bool IsFullLower(wchar_t c) { return c >= 0xFF41 && c <= 0xFF5A; }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsFullDigit(wchar_t c) { return c >= 0xFF10 && c <= 0xFF19; }

// The printable ASCII characters that are neither letters nor digits, and
// the space.
bool IsAsciiSymbol(wchar_t c) {
  return c == L' ' || (c > L' ' && c <= L'~' && !IsAsciiUpper(c) && !IsAsciiLower(c) && !IsAsciiDigit(c));
}

wchar_t FullWidthSymbol(wchar_t c) {
  switch (c) {
    case L' ': return 0x3000;
    case L'"': return 0x201D;
    case L'\'': return 0x2019;
    case L'`': return 0x2018;
    case L'\\': return 0xFFE5;
    case L'~': return 0xFFE3;
    // Every other symbol takes the regular offset: '!' (0x21) becomes 0xFF01.
    default: return c + kFullWidthOffset;
  }
}

// The ASCII symbol whose full-width pair is `c`, or 0.
wchar_t AsciiSymbolOf(wchar_t c) {
  switch (c) {
    case 0x3000: return L' ';
    case 0x201D: return L'"';
    case 0x2019: return L'\'';
    case 0x2018: return L'`';
    case 0xFFE5: return L'\\';
    case 0xFFE3: return L'~';
    default: break;
  }
  // Outside the regular full-width block, only the six special forms above map back.
  if (c < 0xFF01 || c > 0xFF5E) return 0;
  // Example: 0xFF02 gives 0x22, the double quote, whose full form is 0x201D, so the test below
  // returns 0 and 0xFF02 stays; 0xFF01 gives '!' and round-trips.
  const wchar_t ascii = c - kFullWidthOffset;
  // The five exceptions above replace the regular full-width forms.
  if (!IsAsciiSymbol(ascii) || FullWidthSymbol(ascii) != c) return 0;
  return ascii;
}

// With both case flags set, each letter swaps case, since upper letters test only toLower and
// lower letters only toUpper. A letter with no matching target flag comes back unchanged.
wchar_t NormalizeLetter(wchar_t c, unsigned flags) {
  const bool toLower = flags & kNormalizeToLower;
  const bool toUpper = flags & kNormalizeToUpper;
  const bool toHalf = flags & kNormalizeToHalfWidth;
  const bool toFull = flags & kNormalizeToFullWidth;
  if (flags & kNormalizeFullWidth) {
    if (IsFullUpper(c)) {
      const wchar_t ascii = c - kFullWidthOffset;
      // Example: 0xFF22 minus 0xFEE0 is 0x42 'B', plus 0x20 gives 'b'.
      if (toHalf && toLower) return ascii + kCaseOffset;
      if (toHalf) return ascii;
      if (toLower) return c + kCaseOffset;
    } else if (IsFullLower(c)) {
      const wchar_t ascii = c - kFullWidthOffset;
      if (toHalf && toUpper) return ascii - kCaseOffset;
      if (toHalf) return ascii;
      if (toUpper) return c - kCaseOffset;
    }
  }
  if (flags & kNormalizeHalfWidth) {
    if (IsAsciiUpper(c)) {
      // Example: 'A' (0x41) plus 0xFEE0 plus 0x20 gives 0xFF41, full-width 'a'.
      if (toFull && toLower) return c + kFullWidthOffset + kCaseOffset;
      if (toFull) return c + kFullWidthOffset;
      if (toLower) return c + kCaseOffset;
    } else if (IsAsciiLower(c)) {
      if (toFull && toUpper) return c + kFullWidthOffset - kCaseOffset;
      if (toFull) return c + kFullWidthOffset;
      if (toUpper) return c - kCaseOffset;
    }
  }
  return c;
}

// Katakana pairs by position.
constexpr std::wstring_view kFullKana =
    L"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォャュョ゛゜";
constexpr std::wstring_view kHalfKana =
    L"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｬｭｮﾞﾟ";
constexpr std::wstring_view kVoiced = L"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴ";
constexpr std::wstring_view kVoicedFullBase = L"カキクケコサシスセソタチツテトハヒフヘホウ";
constexpr std::wstring_view kVoicedHalfBase = L"ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎｳ";
constexpr std::wstring_view kSemiVoiced = L"パピプペポ";
constexpr std::wstring_view kSemiVoicedFullBase = L"ハヒフヘホ";
constexpr std::wstring_view kSemiVoicedHalfBase = L"ﾊﾋﾌﾍﾎ";
// Lookups find an index in one table and read the same index in its partner, so equal lengths keep
// that read in range.
static_assert(kFullKana.size() == 56 && kHalfKana.size() == 56);
static_assert(kVoiced.size() == 21 && kVoicedFullBase.size() == 21 && kVoicedHalfBase.size() == 21);
static_assert(kSemiVoiced.size() == 5 && kSemiVoicedFullBase.size() == 5 && kSemiVoicedHalfBase.size() == 5);

constexpr wchar_t kFullVoicedMark = 0x309B;
constexpr wchar_t kFullSemiVoicedMark = 0x309C;
constexpr wchar_t kHalfVoicedMark = 0xFF9E;
constexpr wchar_t kHalfSemiVoicedMark = 0xFF9F;

// Cheap range tests before searching the tables.
bool InHalfKanaRange(wchar_t c) { return c >= 0xFF66 && c <= 0xFF9F; }
bool InFullKanaRange(wchar_t c) { return c >= 0x3099 && c <= 0x30FF; }

// Appends the half-width katakana at text[i] as `flags` turn it; returns the
// characters consumed, 0 when it is none of the table's.
size_t NormalizeHalfKana(const std::wstring& text, size_t i, unsigned flags, std::wstring& out) {
  const wchar_t c = text[i];
  // The range test lets most characters skip the three table searches.
  if (!InHalfKanaRange(c)) return 0;
  const bool toFull = flags & kNormalizeToFullWidth;
  // Joining happens only when converting to full width; otherwise a base and a following mark are
  // handled one at a time.
  const bool join = toFull && (flags & kNormalizeJoinVoiced);
  const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
  // Semi-voiced bases are also voiced bases, so they are tried here first; when no semi-voiced
  // mark follows, the voiced search below still finds them.
  size_t k = kSemiVoicedHalfBase.find(c);
  if (k != std::wstring_view::npos && next == kHalfSemiVoicedMark && join) {
    out.push_back(kSemiVoiced[k]);
    return 2;
  }
  k = kVoicedHalfBase.find(c);
  if (k != std::wstring_view::npos) {
    if (next == kHalfVoicedMark && join) {
      out.push_back(kVoiced[k]);
      return 2;
    }
    // Without a join only the base converts; the mark after it is then met on its own and handled
    // through kHalfKana.
    out.push_back(toFull ? kVoicedFullBase[k] : c);
    return 1;
  }
  k = kHalfKana.find(c);
  if (k == std::wstring_view::npos) return 0;
  out.push_back(toFull ? kFullKana[k] : c);
  return 1;
}

// The same for a full-width katakana; returns whether it was one.
bool NormalizeFullKana(wchar_t c, unsigned flags, std::wstring& out) {
  if (!InFullKanaRange(c)) return false;
  const bool toHalf = flags & kNormalizeToHalfWidth;
  const bool split = flags & kNormalizeSplitVoiced;
  // Without kNormalizeSplitVoiced a voiced letter stays as it is, even with toHalf set, because
  // the half-width tables hold no single-character form for it.
  size_t k = kSemiVoiced.find(c);
  if (k != std::wstring_view::npos) {
    if (!split) {
      out.push_back(c);
    } else if (toHalf) {
      out.push_back(kSemiVoicedHalfBase[k]);
      out.push_back(kHalfSemiVoicedMark);
    } else {
      out.push_back(kSemiVoicedFullBase[k]);
      out.push_back(kFullSemiVoicedMark);
    }
    return true;
  }
  k = kVoiced.find(c);
  if (k != std::wstring_view::npos) {
    if (!split) {
      out.push_back(c);
    } else if (toHalf) {
      out.push_back(kVoicedHalfBase[k]);
      out.push_back(kHalfVoicedMark);
    } else {
      out.push_back(kVoicedFullBase[k]);
      out.push_back(kFullVoicedMark);
    }
    return true;
  }
  k = kFullKana.find(c);
  if (k == std::wstring_view::npos) return false;
  out.push_back(toHalf ? kHalfKana[k] : c);
  return true;
}

}  // namespace

// The first class that changes c wins. A letter left unchanged falls through, but neither the
// symbol nor the digit tests match a letter.
wchar_t NormalizeChar(wchar_t c, unsigned flags) {
  if (flags & kNormalizeLetters) {
    const wchar_t n = NormalizeLetter(c, flags);
    if (n != c) return n;
  }
  if (flags & kNormalizeSymbols) {
    if ((flags & kNormalizeHalfWidth) && IsAsciiSymbol(c))
      return (flags & kNormalizeToFullWidth) ? FullWidthSymbol(c) : c;
    // Full-width symbols only convert down to ASCII; with kNormalizeToFullWidth alone they stay as
    // they are.
    if ((flags & kNormalizeFullWidth) && (flags & kNormalizeToHalfWidth)) {
      const wchar_t ascii = AsciiSymbolOf(c);
      if (ascii) return ascii;
    }
  }
  if (flags & kNormalizeDigits) {
    if ((flags & kNormalizeHalfWidth) && IsAsciiDigit(c))
      return (flags & kNormalizeToFullWidth) ? c + kFullWidthOffset : c;
    if ((flags & kNormalizeFullWidth) && (flags & kNormalizeToHalfWidth) && IsFullDigit(c))
      return c - kFullWidthOffset;
  }
  return c;
}

std::wstring NormalizeString(const std::wstring& text, unsigned flags) {
  std::wstring out;
  out.reserve(text.size());
  const bool katakana = flags & kNormalizeKatakana;
  for (size_t i = 0; i < text.size();) {
    const wchar_t c = text[i];
    // A change by NormalizeChar consumes exactly one character and skips the katakana tables.
    const wchar_t n = NormalizeChar(c, flags);
    if (n != c) {
      out.push_back(n);
      ++i;
      continue;
    }
    // The half-width and full-width kana ranges do not overlap, so at most one of the two branches
    // applies. The half-width one may consume two characters when it joins a mark.
    if (katakana && (flags & kNormalizeHalfWidth)) {
      const size_t used = NormalizeHalfKana(text, i, flags, out);
      if (used) {
        i += used;
        continue;
      }
    }
    if (katakana && (flags & kNormalizeFullWidth) && NormalizeFullKana(c, flags, out)) {
      ++i;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace fqx
