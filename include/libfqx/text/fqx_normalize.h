// Character normalisation for searching: case and character width of Latin
// letters, digits, ASCII symbols and katakana. Reentrant.
#pragma once

#include <string>

namespace fqx {

// What to act on.
inline constexpr unsigned kNormalizeLetters = 0x001;   // A-Z, a-z in both widths
inline constexpr unsigned kNormalizeDigits = 0x002;
inline constexpr unsigned kNormalizeSymbols = 0x004;   // the 32 ASCII symbols and the space
inline constexpr unsigned kNormalizeKatakana = 0x008;  // NormalizeString only
inline constexpr unsigned kNormalizeHalfWidth = 0x010; // ASCII and half-width katakana
inline constexpr unsigned kNormalizeFullWidth = 0x020;
// What to do.
inline constexpr unsigned kNormalizeToLower = 0x040;
inline constexpr unsigned kNormalizeToUpper = 0x080;
inline constexpr unsigned kNormalizeToHalfWidth = 0x100;
inline constexpr unsigned kNormalizeToFullWidth = 0x200;
// Half-width base + half-width (semi-)voiced mark -> one full-width character.
inline constexpr unsigned kNormalizeJoinVoiced = 0x400;
// Full-width (semi-)voiced character -> base + mark.
inline constexpr unsigned kNormalizeSplitVoiced = 0x800;

// The two sets the searches use.
inline constexpr unsigned kNormalizeIgnoreCase = 0x071;   // letters of both widths to lower case
inline constexpr unsigned kNormalizeIgnoreWidth = 0x217;  // ASCII letters, digits, symbols to full width

// The character as `flags` turn it: letters first, then symbols, then digits.
wchar_t NormalizeChar(wchar_t c, unsigned flags);

// NormalizeChar on every character, plus the katakana rules, which may join
// two characters into one or split one into two.
std::wstring NormalizeString(const std::wstring& text, unsigned flags);

}  // namespace fqx
