#include "Print/LineBreaker.h"

#include <cstdint>

#include "Print/PrintSurface.h"

namespace hdx {

bool IsCjkCharacter(wchar_t c) {
  const uint32_t u = static_cast<uint32_t>(c);
  return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
         (u >= 0xFF00 && u <= 0xFFEF) || (u >= 0x20000 && u <= 0x3FFFF);
}

namespace {

// Whether a line may end before text[i].
bool BreakBefore(std::wstring_view text, size_t i) {
  return text[i - 1] == L' ' || IsCjkCharacter(text[i - 1]) || IsCjkCharacter(text[i]);
}

// Appends the lines of one paragraph (a text without line ends).
void BreakParagraph(PrintSurface& surface, std::wstring_view text, int width, std::vector<std::wstring>& lines) {
  const auto trimmed = [](std::wstring_view line) {
    while (!line.empty() && line.back() == L' ') line.remove_suffix(1);
    return std::wstring(line);
  };
  if (text.empty()) {
    lines.emplace_back();
    return;
  }
  size_t start = 0;
  while (start < text.size()) {
    // The longest run from `start` that fits, at least one character.
    size_t fit = text.size();
    if (surface.Measure(text.substr(start)).width > width) {
      size_t lo = start + 1, hi = text.size() - 1;
      while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (surface.Measure(text.substr(start, mid - start)).width <= width)
          lo = mid;
        else
          hi = mid - 1;
      }
      fit = lo;
    }
    if (fit == text.size()) {
      lines.push_back(trimmed(text.substr(start)));
      break;
    }
    size_t end = fit;
    while (end > start && !BreakBefore(text, end)) --end;
    if (end == start) end = fit;  // a run wider than the column is cut where it overflows
    lines.push_back(trimmed(text.substr(start, end - start)));
    start = end;
    while (start < text.size() && text[start] == L' ') ++start;
  }
}

}  // namespace

std::vector<std::wstring> BreakLines(PrintSurface& surface, std::wstring_view text, int width) {
  // A line end in the text (CR LF, CR or LF) ends a line; it is neither
  // measured nor drawn.
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find_first_of(L"\r\n", start);
    BreakParagraph(surface, text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start),
                   width, lines);
    if (end == std::wstring_view::npos) break;
    start = end + (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n' ? 2 : 1);
  }
  return lines;
}

}  // namespace hdx
