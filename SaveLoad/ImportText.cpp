/*
 * Cuts import lines into fields and cleans single fields. The splitters move a position that the
 * caller holds through one line. The other functions fix up attributes, entities, drive prefixes,
 * quotes and numbers without any shared state.
 */
#include "SaveLoad/ImportText.h"

#include "util/LeadingInteger.h"

namespace hdx {

uint32_t ParseAttributeLetters(std::wstring_view text) {
  uint32_t bits = 0;
  for (wchar_t c : text) {
    // Letters are only ORed in, so repeats do not matter: "rh" and "hrh" both give 0x3.
    if (c == L'a') bits |= 0x20;
    if (c == L'h') bits |= 0x2;
    if (c == L'r') bits |= 0x1;
    if (c == L's') bits |= 0x4;
  }
  return bits;
}

std::wstring SplitField(std::ptrdiff_t* position, std::wstring_view line, wchar_t key) {
  const auto size = static_cast<std::ptrdiff_t>(line.size());
  // A position of -1 or at the end ends the line; e.g. "a,b" gives "a" (position 2), then "b"
  // (position 3), then -1.
  if (*position < 0 || *position >= size) {
    *position = -1;
    return {};
  }
  size_t start = static_cast<size_t>(*position);
  size_t end = line.find(key, start);
  if (end == std::wstring_view::npos) {
    *position = size;
    return std::wstring(line.substr(start));
  }
  *position = static_cast<std::ptrdiff_t>(end) + 1;
  return std::wstring(line.substr(start, end - start));
}

std::wstring_view SplitQuotedFieldView(std::wstring_view line, wchar_t separator, std::ptrdiff_t* position) {
  const auto size = static_cast<std::ptrdiff_t>(line.size());
  if (*position < 0 || *position > size) {
    *position = -1;
    return {};
  }
  // Exactly at the end, one empty field is still due; moving to size + 1 makes the next call
  // return -1.
  if (*position == size) {
    *position = size + 1;
    return {};
  }
  size_t start = static_cast<size_t>(*position);
  bool quoted = false;
  for (size_t i = start; i < line.size(); ++i) {
    if (line[i] == L'"') {
      // A quote only flips the state and stays in the field, so "x,y",z splits into "x,y" and z.
      quoted = !quoted;
    } else if (line[i] == separator && !quoted) {
      *position = static_cast<std::ptrdiff_t>(i) + 1;
      return line.substr(start, i - start);
    }
  }
  *position = size + 1;
  return line.substr(start);
}

std::wstring SplitQuotedField(std::wstring_view line, wchar_t separator, std::ptrdiff_t* position) {
  return std::wstring(SplitQuotedFieldView(line, separator, position));
}

namespace {

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  std::wstring out;
  out.reserve(text.size());
  size_t pos = 0;
  // Matches are replaced left to right without rescanning the output, so inserted text is never
  // matched again.
  for (size_t hit; (hit = text.find(from, pos)) != std::wstring::npos; pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out.append(to);
  }
  out.append(text, pos, std::wstring::npos);
  text.swap(out);
}

}  // namespace

std::wstring UnescapeHtmlEntities(std::wstring_view text) {
  std::wstring out(text);
  // Without '&' no entity can occur, so the copy is returned unchanged.
  if (out.find(L'&') == std::wstring::npos) return out;
  ReplaceAll(out, L"&lt;", L"<");
  ReplaceAll(out, L"&gt;", L">");
  ReplaceAll(out, L"&amp;", L"&");
  return out;
}

void StripDrivePrefix(std::wstring& path) {
  if (path.size() < 2 || path[1] != L':') return;
  wchar_t c = path[0];
  if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))) return;
  // "C:/x" and "C:x" both become "x"; a non-letter before the ':' leaves the path as it is.
  path.erase(0, path.size() > 2 && path[2] == L'/' ? 3 : 2);
}

std::wstring_view RemoveEnclosingQuotes(std::wstring_view text) {
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') return text.substr(1, text.size() - 2);
  return text;
}

int64_t ParseDecimal64(std::wstring_view text) { return LeadingInteger64(text); }

}  // namespace hdx
