/*
 * Holds the 19-entry colour table, with each entry's settings key name, dialog label and whether
 * its text colour is used, plus the order the keys are written and two built-in schemes. A scheme
 * is a list of entry and colour rows that Apply writes into a caller's ColorSet by entry, so its
 * row order is free. ColorSchemeDefault1 and ColorSchemeDefault2 fill the set and return it.
 */
#include "Main/ColorSet.h"

// Rows must stay in enum order, because the array is indexed by entry (Apply reads
// kColorSetInfo[c.entry]); each row's first field equals its index.
const ColorSetInfo kColorSetInfo[COLOR_SET_COUNT] = {
    {COLOR_SET_BASE, L"BASE", L"基本", true},
    {COLOR_SET_BASE_SEL, L"BASE_SEL", L"基本（選択）", true},
    {COLOR_SET_LIST_FILE, L"LIST_FILE", L"ファイル", true},
    {COLOR_SET_LIST_ARC, L"LIST_ARC", L"圧縮ファイル", true},
    {COLOR_SET_LIST_FOLDER, L"LIST_FOLDER", L"フォルダ", true},
    {COLOR_SET_LIST_SELECT, L"LIST_SELECT", L"選択", true},
    {COLOR_SET_LIST_ODD, L"LIST_ODD", L"奇数行", true},
    {COLOR_SET_LIST_EVEN, L"LIST_EVEN", L"偶数行", true},
    {COLOR_SET_LIST_SEARCH_MATCH, L"LIST_SEARCH_MATCH", L"検索一致", true},
    {COLOR_SET_PROP_HEAD, L"PROP_HEAD", L"プロパティパネル（ヘッダー）", true},
    {COLOR_SET_PROP_VALUE, L"PROP_VALUE", L"プロパティパネル", true},
    {COLOR_SET_PROP_BORDER, L"PROP_BORDER", L"プロパティパネル境界線（文字色＝フォーカス）", true},
    {COLOR_SET_TREE_LINE, L"TREE_LINE", L"ツリーのライン", true},
    {COLOR_SET_SPLITBAR, L"SPLITBAR", L"分割ウィンドウの境界線", false},
    {COLOR_SET_SPLITBAR_LEFT_TOP, L"SPLITBAR_LEFT_TOP", L"分割ウィンドウの境界線（上左）", false},
    {COLOR_SET_SPLITBAR_RIGHT_BOTTOM, L"SPLITBAR_RIGHT_BOTTOM", L"分割ウィンドウの境界線（右下）", false},
    {COLOR_SET_THUMB, L"THUMB", L"サムネイル", false},
    {COLOR_SET_THUMB_LEFT_TOP, L"THUMB_LEFT_TOP", L"サムネイルの境界線（上左）", false},
    {COLOR_SET_THUMB_RIGHT_BOTTOM, L"THUMB_RIGHT_BOTTOM", L"サムネイルの境界線（右下）", false},
};

// Names each entry exactly once, in an order unlike the enum's: list entries first, the property
// panel last.
const ColorSetEntry kColorSetWriteOrder[COLOR_SET_COUNT] = {
    COLOR_SET_LIST_FILE,       COLOR_SET_LIST_FOLDER,      COLOR_SET_LIST_ARC,
    COLOR_SET_LIST_SELECT,     COLOR_SET_LIST_ODD,         COLOR_SET_LIST_EVEN,
    COLOR_SET_LIST_SEARCH_MATCH, COLOR_SET_BASE,           COLOR_SET_BASE_SEL,
    COLOR_SET_TREE_LINE,       COLOR_SET_SPLITBAR,         COLOR_SET_SPLITBAR_LEFT_TOP,
    COLOR_SET_SPLITBAR_RIGHT_BOTTOM, COLOR_SET_THUMB,      COLOR_SET_THUMB_LEFT_TOP,
    COLOR_SET_THUMB_RIGHT_BOTTOM, COLOR_SET_PROP_HEAD,     COLOR_SET_PROP_VALUE,
    COLOR_SET_PROP_BORDER,
};

namespace {

struct SchemeColor {
  ColorSetEntry entry;
  COLORREF text;  // ignored for the entries whose text colour is unused
  COLORREF back;
};

// Walks the scheme's rows, not the enum, so an entry left out of a scheme would keep its old
// colours. Back is written for every row, text only where kColorSetInfo marks it used.
ColorSet* Apply(ColorSet* colors, const SchemeColor (&scheme)[COLOR_SET_COUNT]) {
  if (!colors) return nullptr;
  for (const SchemeColor& c : scheme) {
    // A reference, so the write goes straight into the caller's set.
    ColorPair& pair = (*colors)[c.entry];
    if (kColorSetInfo[c.entry].textUsed) pair.text = c.text;
    pair.back = c.back;
  }
  return colors;
}

// Light scheme: black text on white backs, with blue text for archives and folders; the 0 text of
// the last six rows is never applied.
const SchemeColor kScheme1[COLOR_SET_COUNT] = {
    {COLOR_SET_BASE, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)},
    {COLOR_SET_BASE_SEL, MakeRgb(255, 255, 255), MakeRgb(64, 64, 102)},
    {COLOR_SET_LIST_FILE, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)},
    {COLOR_SET_LIST_ARC, MakeRgb(0, 0, 255), MakeRgb(255, 255, 255)},
    {COLOR_SET_LIST_FOLDER, MakeRgb(0, 0, 255), MakeRgb(255, 255, 255)},
    {COLOR_SET_LIST_SELECT, MakeRgb(255, 255, 255), MakeRgb(64, 64, 102)},
    {COLOR_SET_LIST_ODD, MakeRgb(0, 0, 0), MakeRgb(244, 244, 244)},
    {COLOR_SET_LIST_EVEN, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)},
    {COLOR_SET_LIST_SEARCH_MATCH, MakeRgb(0, 0, 0), MakeRgb(153, 204, 255)},
    {COLOR_SET_PROP_HEAD, MakeRgb(0, 64, 255), MakeRgb(255, 255, 224)},
    {COLOR_SET_PROP_VALUE, MakeRgb(0, 0, 0), MakeRgb(255, 255, 245)},
    {COLOR_SET_PROP_BORDER, MakeRgb(255, 32, 0), MakeRgb(191, 191, 191)},
    {COLOR_SET_TREE_LINE, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)},
    {COLOR_SET_SPLITBAR, 0, MakeRgb(0, 0, 0)},
    {COLOR_SET_SPLITBAR_LEFT_TOP, 0, MakeRgb(0, 0, 0)},
    {COLOR_SET_SPLITBAR_RIGHT_BOTTOM, 0, MakeRgb(0, 0, 0)},
    {COLOR_SET_THUMB, 0, MakeRgb(192, 192, 192)},
    {COLOR_SET_THUMB_LEFT_TOP, 0, MakeRgb(128, 128, 128)},
    {COLOR_SET_THUMB_RIGHT_BOTTOM, 0, MakeRgb(128, 128, 128)},
};

// Dark scheme: white text on grey backs of 71, while search matches keep black on light blue.
// MakeRgb puts red lowest, so the selection back (0,153,255) is 0xFF9900.
const SchemeColor kScheme2[COLOR_SET_COUNT] = {
    {COLOR_SET_BASE, MakeRgb(255, 255, 255), MakeRgb(71, 71, 71)},
    {COLOR_SET_BASE_SEL, MakeRgb(255, 255, 255), MakeRgb(0, 153, 255)},
    {COLOR_SET_LIST_FILE, MakeRgb(255, 255, 255), MakeRgb(71, 71, 71)},
    {COLOR_SET_LIST_ARC, MakeRgb(255, 255, 255), MakeRgb(71, 71, 71)},
    {COLOR_SET_LIST_FOLDER, MakeRgb(255, 255, 255), MakeRgb(71, 71, 71)},
    {COLOR_SET_LIST_SELECT, MakeRgb(255, 255, 255), MakeRgb(0, 153, 255)},
    {COLOR_SET_LIST_ODD, MakeRgb(255, 255, 255), MakeRgb(71, 71, 71)},
    {COLOR_SET_LIST_EVEN, MakeRgb(255, 255, 255), MakeRgb(71, 71, 71)},
    {COLOR_SET_LIST_SEARCH_MATCH, MakeRgb(0, 0, 0), MakeRgb(153, 204, 255)},
    {COLOR_SET_PROP_HEAD, MakeRgb(0, 240, 255), MakeRgb(71, 71, 71)},
    {COLOR_SET_PROP_VALUE, MakeRgb(255, 255, 255), MakeRgb(71, 71, 71)},
    {COLOR_SET_PROP_BORDER, MakeRgb(255, 32, 0), MakeRgb(96, 96, 96)},
    {COLOR_SET_TREE_LINE, MakeRgb(240, 240, 240), MakeRgb(0, 0, 0)},
    {COLOR_SET_SPLITBAR, 0, MakeRgb(41, 41, 41)},
    {COLOR_SET_SPLITBAR_LEFT_TOP, 0, MakeRgb(0, 0, 0)},
    {COLOR_SET_SPLITBAR_RIGHT_BOTTOM, 0, MakeRgb(0, 0, 0)},
    {COLOR_SET_THUMB, 0, MakeRgb(127, 127, 127)},
    {COLOR_SET_THUMB_LEFT_TOP, 0, MakeRgb(146, 146, 146)},
    {COLOR_SET_THUMB_RIGHT_BOTTOM, 0, MakeRgb(51, 51, 51)},
};

}  // namespace

// Both write every back colour and 13 text colours, returning the same pointer.
ColorSet* ColorSchemeDefault1(ColorSet* colors) { return Apply(colors, kScheme1); }
ColorSet* ColorSchemeDefault2(ColorSet* colors) { return Apply(colors, kScheme2); }
