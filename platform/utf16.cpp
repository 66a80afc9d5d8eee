/*
 * Converts between the program's one-code-point-per-wchar_t text and UTF-16, always splitting
 * characters through ToUtf16Units, so length, ordering, unit strings and little-endian bytes all
 * agree on where pairs fall. The decoders join a well-formed surrogate pair back into one
 * character. No function holds state.
 */
#include "platform/utf16.h"

#include <algorithm>

namespace platform {

int ToUtf16Units(wchar_t c, char16_t out[2]) {
  uint32_t cp = static_cast<uint32_t>(c);
  // Only supplementary code points split; e.g. U+1F600 leaves 0xF600, giving 0xD800 + 0x3D =
  // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    cp -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
  }
  // Values beyond Unicode cannot come from our decoders; keep the low unit.
  out[0] = static_cast<char16_t>(cp);
  return 1;
}

size_t Utf16Length(std::wstring_view text) {
  size_t n = 0;
  for (wchar_t c : text) {
    uint32_t cp = static_cast<uint32_t>(c);
    n += (cp >= 0x10000 && cp <= 0x10FFFF) ? 2 : 1;
  }
  return n;
}

int CompareUtf16Units(std::wstring_view a, std::wstring_view b) {
  // Equal characters give equal units: start at the first that differs.
  const size_t same = static_cast<size_t>(
      std::mismatch(a.begin(), a.begin() + static_cast<ptrdiff_t>(std::min(a.size(), b.size())), b.begin()).first -
      a.begin());
  a.remove_prefix(same);
  b.remove_prefix(same);
  size_t i = 0, j = 0;
  char16_t ua[2], ub[2];
  // na and nb count the units of each side's current character, and ka and kb index the next unit
  // to compare. A side fetches its next character only when its units run out, so a pair on one
  // side lines up unit by unit with two characters on the other.
  int na = 0, nb = 0, ka = 0, kb = 0;
  for (;;) {
    if (ka == na) {
      if (i == a.size()) break;
      na = ToUtf16Units(a[i++], ua);
      ka = 0;
    }
    if (kb == nb) {
      // b ran out while a still has units, so a is longer and sorts after.
      if (j == b.size()) return 1;
      nb = ToUtf16Units(b[j++], ub);
      kb = 0;
    }
    if (ua[ka] != ub[kb]) return ua[ka] < ub[kb] ? -1 : 1;
    ++ka;
    ++kb;
  }
  // a is used up: the texts are equal only if b is too; otherwise a is a proper prefix and sorts
  // first.
  return (kb == nb && j == b.size()) ? 0 : -1;
}

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  char16_t u[2];
  for (wchar_t c : text) {
    int n = ToUtf16Units(c, u);
    out.append(u, static_cast<size_t>(n));
  }
  return out;
}

std::wstring FromUtf16(std::u16string_view units) {
  std::wstring out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char16_t u = units[i];
    // A high surrogate joins only when a low one follows; any other unit, a lone low surrogate
    // included, passes through unchanged.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      uint32_t cp = 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) +
                    (static_cast<uint32_t>(units[i + 1]) - 0xDC00);
      out.push_back(static_cast<wchar_t>(cp));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return out;
}

std::string ToUtf16LeBytes(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  char16_t u[2];
  for (wchar_t c : text) {
    int n = ToUtf16Units(c, u);
    for (int k = 0; k < n; ++k) {
      out.push_back(static_cast<char>(u[k] & 0xFF));
      out.push_back(static_cast<char>(u[k] >> 8));
    }
  }
  return out;
}

std::wstring FromUtf16LeBytes(const void* bytes, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  // size / 2 drops an odd last byte; each unit is read low byte first.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  return FromUtf16(units);
}

}  // namespace platform
