/*
 * Holds the catalog sheet's logic without the window, driven by tables. Row texts are hidden by
 * presence bits, and rows compare per column. The kMenu table yields both the popup menu and the
 * message shown after each command. The erase masks per command feed EraseCatalogValues for
 * catalogs and the property traverser for items.
 */
#include "Catalog/CatalogsheetRows.h"

#include "platform/utf16.h"

namespace hdx {

const wchar_t* const kCatalogsheetHeaders[kCatalogsheetColumns] = {
    L"Name", L"Time", L"Capacity", L"Free Space", L"Category", L"Root", L"Volume Name", L"Volume SN", L"Comment",
    L"Tag"};

namespace {

// A time that fails to convert, an erased one included, sorts as 0, ahead of every real time.
FILETIME TimeKey(const Catalog& c) {
  FILETIME time = 0;
  if (!platform::SystemTimeToFileTime(c.m_time, &time)) return 0;
  return time;
}

// Uses only operator<, returning -1, 0 or 1.
template <class T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Clamps the unit comparison to -1, 0 or 1.
int Units(const std::wstring& a, const std::wstring& b) {
  const int r = platform::CompareUtf16Units(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// A single table gives both the menu entries and the messages; a null message means the command
// shows none.
struct MenuLine {
  int command;
  const wchar_t* label;
  const wchar_t* message;
};

// Zero command: a separator.
const MenuLine kMenu[] = {
    {kSheetSelectAll, L"すべて選択", nullptr},
    {kSheetSelectNone, L"すべて非選択", nullptr},
    {0, nullptr, nullptr},
    {kSheetSetCategory, L"カテゴリを設定", L"カタログのカテゴリを変更しました。"},
    {kSheetResetCategory, L"カテゴリを未設定にする", L"カタログのカテゴリをリセットしました。"},
    {0, nullptr, nullptr},
    {kSheetRename, L"カタログの名前を一括変更する", nullptr},
    {kSheetTouchTime, L"カタログの時間を更新する", L"カタログの時間を更新しました。"},
    {kSheetSetTags, L"カタログのタグを編集する", L"カタログのタグを設定しました。"},
    {0, nullptr, nullptr},
    {18, L"カタログの時間情報を消去", L"カタログの時間情報を消去しました"},
    {19, L"カタログの容量情報を消去", L"カタログの容量情報を消去しました"},
    {20, L"カタログの空き容量情報を消去", L"カタログの空き容量情報を消去しました"},
    {21, L"カタログのルートフォルダ情報を消去", L"カタログのルートフォルダ情報を消去しました"},
    {22, L"カタログのボリューム名情報を消去", L"カタログのボリューム名情報を消去しました"},
    {23, L"カタログのシリアル番号情報を消去", L"カタログのシリアル番号情報を消去しました"},
    {24, L"カタログのコメントを消去", L"カタログのコメント情報を消去しました"},
    {25, L"カタログのタグ情報を消去", L"カタログのタグ情報を消去しました"},
    {26, L"カタログの情報を消去",
     L"以下のカタログの情報を消去しました\n・時間\n・容量\n・空き容量\n・ルートフォルダ\n・ボリューム名\n・シリアル番号\n・"
     L"コメント"},
    {0, nullptr, nullptr},
    {8, L"サイズ情報を消去", L"サイズ情報を消去しました"},
    {9, L"属性情報を消去", L"属性情報を消去しました"},
    {10, L"時間情報を消去", L"時間情報を消去しました"},
    {11, L"MD5 情報を消去", L"ＭＤ５情報を消去しました"},
    {12, L"CRC32 情報を消去", L"CRC32情報を消去しました"},
    {13, L"SHA1 情報を消去", L"SHA1情報を消去しました"},
    {14, L"SHA2-256 情報を消去", L"SHA2-256 情報を消去しました"},
    {15, L"SHA2-512 情報を消去", L"SHA2-512 情報を消去しました"},
    {16, L"コメント情報を消去", L"コメント情報を消去しました"},
    {17, L"カタログ項目の情報を消去", L"カタログ項目の情報を消去しました"},
    {0, nullptr, nullptr},
    {kSheetDelete, L"カタログを削除", nullptr},
};

}  // namespace

std::array<std::wstring, kCatalogsheetColumns> CatalogsheetRowTexts(const Catalog& c,
                                                                     const std::wstring& categoryPath) {
  // Only values with a presence bit are gated. The name and the category path always show.
  auto shown = [&c](uint32_t bit, std::wstring text) { return (c.m_properties & bit) ? text : std::wstring(); };
  return {c.m_name,
          shown(CATALOG_PROP_TIME, c.GetTimeText()),
          shown(CATALOG_PROP_CAPACITY, c.GetCapacityText()),
          shown(CATALOG_PROP_FREE_SPACE, c.GetFreeSpaceText()),
          categoryPath,
          shown(CATALOG_PROP_ROOT, c.m_rootPath),
          shown(CATALOG_PROP_VOLUME_NAME, c.m_volumeName),
          shown(CATALOG_PROP_VOLUME_SN, c.GetVolumeSerialText()),
          shown(CATALOG_PROP_COMMENT, c.m_comment),
          shown(CATALOG_PROP_TAG, c.m_tag)};
}

// Column indices follow kCatalogsheetHeaders. Raw values are compared even when their presence bit
// is clear, so an erased capacity sorts as 0. An unknown column makes all rows equal.
int CompareCatalogsheetRows(int column, const Catalog& a, const std::wstring& pathA, const Catalog& b,
                            const std::wstring& pathB) {
  switch (column) {
    case 0: return Units(a.m_name, b.m_name);
    case 1: return Order(TimeKey(a), TimeKey(b));
    case 2: return Order(a.m_diskTotal, b.m_diskTotal);
    case 3: return Order(a.m_diskFree, b.m_diskFree);
    case 4: return Units(pathA, pathB);
    case 5: return Units(a.m_rootPath, b.m_rootPath);
    case 6: return Units(a.m_volumeName, b.m_volumeName);
    case 7: return Order(a.m_volumeSerial, b.m_volumeSerial);
    case 8: return Units(a.m_comment, b.m_comment);
    case 9: return Units(a.m_tag, b.m_tag);
    default: return 0;
  }
}

// Zero-command lines become separators. Only the two category commands depend on the selection;
// every other entry is always enabled.
std::vector<PopupMenuEntry> CatalogsheetMenu(bool anySelected) {
  std::vector<PopupMenuEntry> menu;
  for (const MenuLine& line : kMenu) {
    if (line.command == 0) {
      menu.push_back(MenuSeparator());
      continue;
    }
    const bool needsSelection = line.command == kSheetSetCategory || line.command == kSheetResetCategory;
    menu.push_back(MenuCommand(line.command, line.label, anySelected || !needsSelection));
  }
  return menu;
}

// Command 17's mask is the union of the masks of 8 to 16, and it equals the traverser's erasable
// range 0xFFE. Command 26's mask 0x3EE is the union of the masks of 18 to 25.
uint32_t CatalogsheetEraseMask(int command) {
  switch (command) {
    case 8: return 0x2;
    case 9: return 0x4;
    case 10: return 0x38;
    case 11: return 0x80;
    case 12: return 0x100;
    case 13: return 0x200;
    case 14: return 0x400;
    case 15: return 0x800;
    case 16: return 0x40;
    case 17: return 0xFFE;
    case 18: return 0x2;
    case 19: return 0x4;
    case 20: return 0x8;
    case 21: return 0x20;
    case 22: return 0x40;
    case 23: return 0x80;
    case 24: return 0x100;
    case 25: return 0x200;
    case 26: return 0x3EE;
    default: return 0;
  }
}

// Only these four erase commands ask before erasing.
bool CatalogsheetEraseAsks(int command) { return command == 21 || command == 22 || command == 23 || command == 26; }

// Returns the first table line with this command and a message. Select, rename, delete and unknown
// commands give empty text.
std::wstring CatalogsheetMessage(int command) {
  for (const MenuLine& line : kMenu) {
    if (line.command == command && line.message) return line.message;
  }
  return {};
}

// Each CATALOG_PROP_* bit in the mask empties its value. Then only those eight presence bits are
// cleared; any other bit in the mask has no effect.
void EraseCatalogValues(Catalog& c, uint32_t mask) {
  if (mask & CATALOG_PROP_TIME) c.m_time = platform::SYSTEMTIME{};
  // Capacity clears both the caller's available bytes and the total.
  if (mask & CATALOG_PROP_CAPACITY) c.m_diskAvail = c.m_diskTotal = 0;
  if (mask & CATALOG_PROP_FREE_SPACE) c.m_diskFree = 0;
  if (mask & CATALOG_PROP_ROOT) c.m_rootPath.clear();
  if (mask & CATALOG_PROP_VOLUME_NAME) c.m_volumeName.clear();
  if (mask & CATALOG_PROP_VOLUME_SN) c.m_volumeSerial = 0;
  if (mask & CATALOG_PROP_COMMENT) c.m_comment.clear();
  if (mask & CATALOG_PROP_TAG) c.m_tag.clear();
  c.m_properties &= ~(mask & (CATALOG_PROP_TIME | CATALOG_PROP_CAPACITY | CATALOG_PROP_FREE_SPACE | CATALOG_PROP_ROOT |
                              CATALOG_PROP_VOLUME_NAME | CATALOG_PROP_VOLUME_SN | CATALOG_PROP_COMMENT |
                              CATALOG_PROP_TAG));
}

}  // namespace hdx
