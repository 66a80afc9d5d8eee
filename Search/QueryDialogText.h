// The query dialog's text rules without the window. The insert menu
// ("参照"), built from QueryPropertyTable:
// "オプション" (CATALOG), "演算子", "カタログ" with the two DVD groups and
// "カタログアイテム" with the MP3 tag, thumbnail, EXIF and EXIF GPS groups.
// Each entry shows its name and, in a second column, its label; entries of
// a group show their names without the group's. Choosing one inserts its
// full name and a blank.
#pragma once

#include <string>
#include <vector>

#include "Main/Prompter.h"

namespace hdx {

struct QueryInsertMenu {
  std::vector<PopupMenuEntry> entries;
  std::vector<std::wstring> names;  // the full name of command id i + 1
  // The text to insert for a chosen id; empty for none.
  std::wstring InsertText(int id) const;
};

QueryInsertMenu BuildQueryInsertMenu();

// Where position `parsed` of QueryTextForParsing(typed) lies in `typed`
// (a CR LF pair is one blank there, two characters here).
size_t TypedQueryPosition(const std::wstring& typed, size_t parsed);

}  // namespace hdx
