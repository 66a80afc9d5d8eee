/*
 * Moves column settings between the settings file and ColumnSetting objects, in two shapes. The
 * three list settings keep one integer key per column kind in section General, a width and a
 * display position. ListKeys tells each list its key prefixes, which kinds it holds and its
 * fallback columns. The named sets live in section ColumnSet as comma-separated texts per set;
 * Pieces splits them on load and SaveColumnSets joins them again. For the lists, widths are read
 * before orders, LoadOrder rebuilds the columns and order from the stored positions, and SaveOrder
 * asks FindDisplayPosition for each kind's position.
 */
#include "Main/ColumnSettingsIni.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Main/ColumnDefinitionTable.h"
#include "Main/IniFile.h"
#include "util/LeadingInteger.h"

using hdx::ColumnSetting;
using hdx::ColumnSettingPtr;

namespace {

constexpr wchar_t kGeneral[] = L"General";
constexpr wchar_t kColumnSet[] = L"ColumnSet";

// Each list filters column kinds through the flags in ColumnDefinitionTable: the file list and the
// search-item list take item kinds, and the catalog list takes catalog kinds.
bool IsItemKind(int kind) { return ColumnDefinitionTable[kind].m_forItems; }
bool IsCatalogKind(int kind) { return ColumnDefinitionTable[kind].m_forCatalogs; }

// Describes one list: the key prefixes for widths and orders, the kind filter, and the columns
// LoadOrder falls back to. Every defaults list begins with COL_NAME.
struct ListKeys {
  const wchar_t* widthPrefix;
  const wchar_t* orderPrefix;
  bool (*inList)(int kind);
  std::initializer_list<int> defaults;
};

const ListKeys kFileList = {L"FileListColumnWidth_", L"FileListColumnOrder_", IsItemKind,
                            {COL_NAME, COL_SIZE, COL_UPDATETIME}};
const ListKeys kSearchItems = {L"SearchResultColumnWidth_", L"SearchResultColumnOrder_", IsItemKind,
                               {COL_NAME, COL_CATALOG, COL_PATH}};
const ListKeys kSearchCatalogs = {
    L"SearchResultCatalogColumnWidth_", L"SearchResultCatalogColumnOrder_", IsCatalogKind,
    {COL_NAME, COL_TIME, COL_CAPACITY, COL_FREESPACE, COL_CATEGORY, COL_ROOT, COL_VOLUMENAME,
     COL_VOLUMESN, COL_COMMENT, COL_TAG}};

// The key is the prefix followed by the kind's m_key, so each list has one key per kind.
std::wstring Key(const wchar_t* prefix, int kind) { return prefix + std::wstring(ColumnDefinitionTable[kind].m_key); }

// Widths are indexed by kind, not by column. Kinds outside the list keep their earlier value, and
// a missing key gives -1.
void LoadWidths(const IniFile& ini, const ListKeys& keys, ColumnSetting& list) {
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind)
    if (keys.inList(kind)) list.m_widths[kind] = ini.GetInt(kGeneral, Key(keys.widthPrefix, kind), -1);
}

void LoadOrder(const IniFile& ini, const ListKeys& keys, ColumnSetting& list) {
  // The stored number of each kind is its display position; a position
  // from the file indexes an array, so only 0 to 73 count, once each.
  std::array<int, COLUMN_KIND_COUNT> kindAt;
  // kindAt maps a display position to the kind shown there, or -1 for an empty position.
  kindAt.fill(-1);
  bool nameShown = false;
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) {
    if (!keys.inList(kind)) continue;
    const int position = ini.GetInt(kGeneral, Key(keys.orderPrefix, kind), -1);
    // A negative, out-of-range or already taken position drops the kind. Kinds are scanned upward,
    // so on a clash the lower kind keeps the position.
    if (position < 0 || position >= COLUMN_KIND_COUNT || kindAt[position] != -1) continue;
    kindAt[position] = kind;
    if (kind == COL_NAME) nameShown = true;
  }
  list.m_columns.fill(-1);
  list.m_order.fill(-1);
  // Without a valid Name position the stored order is dropped entirely, and the list's defaults
  // become columns 0 upward, shown in their own order.
  if (!nameShown) {
    int n = 0;
    for (int kind : keys.defaults) {
      list.m_columns[n] = kind;
      list.m_order[n] = n;
      ++n;
    }
    return;
  }
  // Columns in kind order; the order array lists them by position.
  std::array<int, COLUMN_KIND_COUNT> columnOf;
  columnOf.fill(-1);
  int n = 0;
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) {
    if (std::find(kindAt.begin(), kindAt.end(), kind) == kindAt.end()) continue;
    list.m_columns[n] = kind;
    columnOf[kind] = n++;
  }
  // m_order[display] holds a column index, not a kind. Empty positions are skipped, so the display
  // positions stay consecutive.
  int display = 0;
  for (int kind : kindAt)
    if (kind != -1) list.m_order[display++] = columnOf[kind];
}

// Each width is written even when it is -1, so a cleared width replaces the older value in the
// file.
void SaveWidths(IniFile& ini, const ListKeys& keys, const ColumnSetting& list) {
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind)
    if (keys.inList(kind)) ini.WriteInt(kGeneral, Key(keys.widthPrefix, kind), list.m_widths[kind]);
}

// A kind that is not shown gets -1 from FindDisplayPosition, and LoadOrder reads that back as
// absent.
void SaveOrder(IniFile& ini, const ListKeys& keys, const ColumnSetting& list) {
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind)
    if (keys.inList(kind)) ini.WriteInt(kGeneral, Key(keys.orderPrefix, kind), FindDisplayPosition(list, kind));
}

// Comma-separated pieces as the set texts hold them: empty pieces are
// skipped, each piece is trimmed.
class Pieces {
 public:
  explicit Pieces(std::wstring_view text) : m_text(text) {}
  // Returns false only once the text is used up. A piece of only whitespace comes back empty with
  // true, because find_last_not_of gives npos and npos + 1 wraps to 0. Example: " ab ,,c" yields
  // "ab" and then "c".
  bool Next(std::wstring_view& piece) {
    while (m_pos < m_text.size() && m_text[m_pos] == L',') ++m_pos;
    if (m_pos >= m_text.size()) return false;
    size_t end = m_text.find(L',', m_pos);
    if (end == std::wstring_view::npos) end = m_text.size();
    piece = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    const size_t first = piece.find_first_not_of(L" \t\r\n\v\f");
    piece = first == std::wstring_view::npos ? std::wstring_view() : piece.substr(first);
    piece = piece.substr(0, piece.find_last_not_of(L" \t\r\n\v\f") + 1);
    return true;
  }

 private:
  std::wstring_view m_text;
  // Index of the next unread character; after each piece it sits on a comma or at the end.
  size_t m_pos = 0;
};

// Example: set 2's column key is ColumnSet_2_column.
std::wstring SetKey(int n, const wchar_t* suffix) { return L"ColumnSet_" + std::to_wstring(n) + suffix; }

// Reads one set from its four parallel texts; a missing key reads as empty text.
ColumnSettingPtr LoadColumnSet(const IniFile& ini, int n) {
  auto set = std::make_shared<ColumnSetting>();
  set->m_name = ini.GetString(kColumnSet, SetKey(n, L"_name"), L"");
  const std::wstring columns = ini.GetString(kColumnSet, SetKey(n, L"_column"), L"");
  const std::wstring orders = ini.GetString(kColumnSet, SetKey(n, L"_order"), L"");
  const std::wstring widths = ini.GetString(kColumnSet, SetKey(n, L"_width"), L"");
  Pieces columnPieces(columns), orderPieces(orders), widthPieces(widths);
  std::wstring_view column, order, width;
  int position = 0;
  // Pieces are taken in step from all three texts, so the set stops at the shortest text or after
  // COLUMN_KIND_COUNT entries.
  while (position < COLUMN_KIND_COUNT && columnPieces.Next(column) && orderPieces.Next(order) &&
         widthPieces.Next(width)) {
    const int kind = FindColumnKindByKey(column);
    // An unknown column key drops its order and width pieces as well, and the next good column
    // takes the same position.
    if (kind < 0) continue;
    set->m_columns[position] = kind;
    set->m_order[position] = LeadingInteger(order);
    set->m_widths[position] = LeadingInteger(width);
    ++position;
  }
  return set;
}

// Positions follow the list order, and each column is shown at its own position. Widths stay as
// the new ColumnSetting made them.
ColumnSettingPtr MakeSet(const wchar_t* name, std::initializer_list<int> kinds) {
  auto set = std::make_shared<ColumnSetting>();
  set->m_name = name;
  int position = 0;
  for (int kind : kinds) {
    set->m_columns[position] = kind;
    set->m_order[position] = position;
    ++position;
  }
  return set;
}

}  // namespace

// Each list is cleared first, then widths are read for all three, then orders. LoadOrder refills
// m_columns and m_order itself.
void LoadListColumnSettings(const IniFile& ini, ListColumnSettings& lists) {
  lists.fileList.Clear();
  lists.searchItems.Clear();
  lists.searchCatalogs.Clear();
  LoadWidths(ini, kFileList, lists.fileList);
  LoadWidths(ini, kSearchItems, lists.searchItems);
  LoadWidths(ini, kSearchCatalogs, lists.searchCatalogs);
  // The file list never keeps widths for these two: it shows one folder.
  lists.fileList.m_widths[COL_CATALOG] = -1;
  lists.fileList.m_widths[COL_PATH] = -1;
  LoadOrder(ini, kFileList, lists.fileList);
  LoadOrder(ini, kSearchItems, lists.searchItems);
  LoadOrder(ini, kSearchCatalogs, lists.searchCatalogs);
}

// Writes the width keys of all three lists before any order key, using the same keys
// LoadListColumnSettings reads.
void SaveListColumnSettings(IniFile& ini, const ListColumnSettings& lists) {
  SaveWidths(ini, kFileList, lists.fileList);
  SaveWidths(ini, kSearchItems, lists.searchItems);
  SaveWidths(ini, kSearchCatalogs, lists.searchCatalogs);
  SaveOrder(ini, kFileList, lists.fileList);
  SaveOrder(ini, kSearchItems, lists.searchItems);
  SaveOrder(ini, kSearchCatalogs, lists.searchCatalogs);
}

// The returned position is the index into m_order. A column index out of range is passed over
// rather than used to index m_columns.
int FindDisplayPosition(const ColumnSetting& list, int kind) {
  for (int position = 0; position < COLUMN_KIND_COUNT; ++position) {
    const int column = list.m_order[position];
    if (column == -1) break;
    if (column >= 0 && column < COLUMN_KIND_COUNT && list.m_columns[column] == kind) return position;
  }
  return -1;
}

// A Count of -1, which is also what an absent key gives, yields the built-in sets. A Count of 0 or
// any other negative value yields an empty list.
std::vector<ColumnSettingPtr> LoadColumnSets(const IniFile& ini) {
  const int count = ini.GetInt(kColumnSet, L"Count", -1);
  if (count == -1) return MakeBuiltInColumnSets();
  std::vector<ColumnSettingPtr> sets;
  for (int n = 0; n < count && n < kMaxColumnSets; ++n) sets.push_back(LoadColumnSet(ini, n));
  return sets;
}

// Count is written first. Keys of sets beyond it from an older save stay in the file, but
// LoadColumnSets never reads them because it stops at Count.
void SaveColumnSets(IniFile& ini, const std::vector<ColumnSettingPtr>& sets) {
  ini.WriteInt(kColumnSet, L"Count", static_cast<int32_t>(sets.size()));
  const ColumnSetting none;
  for (size_t n = 0; n < sets.size(); ++n) {
    // A null entry is saved from a default-built ColumnSetting, so the set indices stay
    // consecutive.
    const ColumnSetting& set = sets[n] ? *sets[n] : none;
    std::wstring columns, orders, widths;
    for (int position = 0; position < COLUMN_KIND_COUNT; ++position) {
      const int kind = set.m_columns[position];
      // The first position whose kind is not a column kind ends the set, so the three texts always
      // hold the same number of pieces.
      if (!IsColumnKind(kind)) break;
      const wchar_t* comma = position ? L"," : L"";
      columns += comma + std::wstring(ColumnDefinitionTable[kind].m_key);
      orders += comma + std::to_wstring(set.m_order[position]);
      widths += comma + std::to_wstring(set.m_widths[position]);
    }
    const int index = static_cast<int>(n);
    ini.WriteString(kColumnSet, SetKey(index, L"_name"), set.m_name);
    ini.WriteString(kColumnSet, SetKey(index, L"_column"), columns);
    ini.WriteString(kColumnSet, SetKey(index, L"_order"), orders);
    ini.WriteString(kColumnSet, SetKey(index, L"_width"), widths);
  }
}

// The sets used when the file has no Count in section ColumnSet.
std::vector<ColumnSettingPtr> MakeBuiltInColumnSets() {
  return {
      MakeSet(L"標準", {COL_NAME, COL_SIZE, COL_UPDATETIME}),
      MakeSet(L"ハッシュ", {COL_NAME, COL_CRC32, COL_MD5, COL_SHA1, COL_SHA2_256, COL_SHA2_512}),
      MakeSet(L"動画", {COL_NAME, COL_CODEC}),
      MakeSet(L"サウンド", {COL_NAME, COL_MP3TAG_TRACKNAME, COL_MP3TAG_ARTIST, COL_MP3TAG_ALBUM,
                          COL_MP3TAG_TRACK, COL_MP3TAG_CHANNELS, COL_MP3TAG_BITRATE,
                          COL_MP3TAG_SAMPLERATE, COL_MP3TAG_LENGTH, COL_MP3TAG_YEAR,
                          COL_MP3TAG_GENRE, COL_MP3TAG_COMMENT}),
      MakeSet(L"Exif", {COL_NAME, COL_EXIF_CAMERAMAKE, COL_EXIF_CAMERAMODEL, COL_EXIF_DATETIME,
                        COL_EXIF_WIDTH, COL_EXIF_HEIGHT, COL_EXIF_FLASH, COL_EXIF_FOCALLENGTH,
                        COL_EXIF_EXPOSURETIME, COL_EXIF_APERTURE, COL_EXIF_ISOEQUIVALENT,
                        COL_EXIF_EXPOSUREBIAS, COL_EXIF_METERINGMODE, COL_EXIF_EXPOSUREPROGRAM}),
  };
}
