// Word wrapping of one text into a column: lines break at the text's own
// line ends, after blanks, on either side of a CJK character, and inside a
// run wider than the column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hdx {

class PrintSurface;

bool IsCjkCharacter(wchar_t c);
// The lines of `text` in the surface's selected font, each at most
// `width` twips wide unless a single character is wider. Blanks at a break
// are dropped. CR LF, CR and LF each end a line and are not part of any;
// an empty text, or an empty one between two line ends, gives an empty line.
std::vector<std::wstring> BreakLines(PrintSurface& surface, std::wstring_view text, int width);

}  // namespace hdx
