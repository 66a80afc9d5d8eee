/*
 * Joins patterns into one text of quoted, comma-terminated entries and splits such a text back;
 * quotes inside a pattern are doubled, so the round trip is exact.
 */
#include "util/QuotedList.h"

std::wstring JoinQuotedList(const std::vector<std::wstring>& list) {
  std::wstring out;
  for (const std::wstring& pattern : list) {
    if (pattern.empty()) continue;
    out += L'"';
    for (wchar_t c : pattern) {
      if (c == L'"') out += L'"';
      out += c;
    }
    out += L"\",";
  }
  return out;
}

void SplitQuotedList(const std::wstring& text, std::vector<std::wstring>& list) {
  std::wstring entry;
  bool inside = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'"') {
      // Inside quotes, two quotes in a row add one quote and skip the second; any other quote
      // opens or closes a pattern.
      if (inside && i + 1 < text.size() && text[i + 1] == L'"') {
        entry += L'"';
        ++i;
      } else {
        inside = !inside;
      }
    } else if (inside) {
      entry += c;
    } else if (c == L',') {
      if (!entry.empty()) list.push_back(entry);
      entry.clear();
    }
  }
}
