/*
 * Builds the options menu from the current search settings and applies the entry the user picks.
 * Each entry's id says what it toggles: fixed ids for the switches and the mode, and
 * kSearchOptionFirstColumn plus the kind for each searchable column. RunSearchOptionsMenu rebuilds
 * the menu after every choice, so the check marks always show the latest state, and stops once
 * ApplySearchOption returns false.
 */
#include "App/SearchOptionsMenu.h"

#include "Main/ColumnDefinitionTable.h"
#include "Main/SearchSettings.h"

namespace hdx {

namespace {

PopupMenuEntry Item(int id, const wchar_t* label, bool checked) {
  PopupMenuEntry entry;
  entry.id = id;
  entry.label = label;
  entry.checked = checked;
  return entry;
}

// Any non-zero value counts as on: 0 becomes 1, while 1 or 2 become 0.
int32_t Flip(int32_t value) { return value ? 0 : 1; }

}  // namespace

std::vector<PopupMenuEntry> BuildSearchOptionsMenu(const SearchSettings& settings, int32_t quickSearchInFileList) {
  const SearchOptions& o = settings.m_options;
  std::vector<PopupMenuEntry> menu;
  menu.push_back(Item(kSearchOptionIgnoreCase, L"小文字大文字を無視", o.m_switches[SearchOptions::kIgnoreCase] != 0));
  menu.push_back(Item(kSearchOptionIgnoreWidth, L"半角と全角を無視", o.m_switches[SearchOptions::kIgnoreWidth] != 0));
  // The mode holds a single value, so wildcard and regex are never both checked.
  menu.push_back(Item(kSearchOptionWildcard, L"ワイルドカード", settings.m_mode == SearchSettings::kModeWildcard));
  menu.push_back(Item(kSearchOptionRegex, L"正規表現", settings.m_mode == SearchSettings::kModeRegex));
  // Each default-constructed entry, with no id or label set, sits between two groups of entries.
  menu.emplace_back();
  menu.push_back(Item(kSearchOptionFiles, L"ファイルを含む", o.m_switches[SearchOptions::kFiles] != 0));
  menu.push_back(Item(kSearchOptionFolders, L"フォルダを含む", o.m_switches[SearchOptions::kFolders] != 0));
  menu.push_back(Item(kSearchOptionInsideArchives, L"アーカイブ内を含む", o.m_switches[SearchOptions::kInsideArchives] != 0));
  menu.emplace_back();
  // One submenu for each column group, holding only columns that are enabled and apply to items.
  // Column kind 3, for example, gets id 11.
  for (int group = 0; group < COLUMN_GROUP_COUNT; ++group) {
    PopupMenuEntry sub;
    sub.label = std::wstring(L"検索対象：") + ColumnGroupLabels[group];
    for (const ColumnDefinition& column : ColumnDefinitionTable) {
      if (column.m_group != group || !column.m_enabled || !column.m_forItems) continue;
      sub.submenu.push_back(Item(kSearchOptionFirstColumn + column.m_kind, column.m_label, o.Column(column.m_kind) != 0));
    }
    menu.push_back(std::move(sub));
  }
  menu.emplace_back();
  menu.push_back(Item(kSearchOptionInFileList, L"ファイルリスト内", quickSearchInFileList != 0));
  menu.emplace_back();
  menu.push_back(Item(kSearchOptionDone, L"設定終了", false));
  return menu;
}

bool ApplySearchOption(int id, SearchSettings& settings, int32_t& quickSearchInFileList) {
  int32_t* s = settings.m_options.m_switches;
  switch (id) {
    // The fixed ids are tested before the column arithmetic, so 83 is always read as the file-list
    // switch and never as column kind 75.
    case kSearchOptionIgnoreCase: s[SearchOptions::kIgnoreCase] = Flip(s[SearchOptions::kIgnoreCase]); return true;
    case kSearchOptionIgnoreWidth: s[SearchOptions::kIgnoreWidth] = Flip(s[SearchOptions::kIgnoreWidth]); return true;
    case kSearchOptionWildcard:
      // Choosing the active mode turns it off and returns to plain; choosing the other mode
      // replaces it, for example regex to wildcard.
      settings.m_mode = settings.m_mode == SearchSettings::kModeWildcard ? SearchSettings::kModePlain
                                                                         : SearchSettings::kModeWildcard;
      return true;
    case kSearchOptionRegex:
      settings.m_mode = settings.m_mode == SearchSettings::kModeRegex ? SearchSettings::kModePlain
                                                                      : SearchSettings::kModeRegex;
      return true;
    case kSearchOptionFiles:
      s[SearchOptions::kFiles] = Flip(s[SearchOptions::kFiles]);
      // The archives switch has no menu entry of its own and always follows the files switch.
      s[SearchOptions::kArchives] = s[SearchOptions::kFiles];
      return true;
    case kSearchOptionFolders: s[SearchOptions::kFolders] = Flip(s[SearchOptions::kFolders]); return true;
    case kSearchOptionInsideArchives:
      s[SearchOptions::kInsideArchives] = Flip(s[SearchOptions::kInsideArchives]);
      return true;
    case kSearchOptionInFileList: quickSearchInFileList = Flip(quickSearchInFileList); return true;
    default: break;
  }
  // kSearchOptionDone has no case here, so it reaches this test as kind 76.
  const int kind = id - kSearchOptionFirstColumn;
  if (IsColumnKind(kind)) {
    settings.m_options.Column(kind) = Flip(settings.m_options.Column(kind));
    return true;
  }
  return false;
}

void RunSearchOptionsMenu(Prompter& prompter, SearchSettings& settings, int32_t& quickSearchInFileList) {
  // The loop body is empty: all the work happens in the condition, which shows the rebuilt menu
  // and applies the choice.
  while (ApplySearchOption(prompter.PopupMenu(BuildSearchOptionsMenu(settings, quickSearchInFileList)), settings,
                           quickSearchInFileList)) {
  }
}

}  // namespace hdx
