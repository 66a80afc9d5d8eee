// The colours of the lists, trees, panels, splitters and thumbnails: 19
// pairs of a text and a back colour, and the two built-in schemes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A Windows colour value: red in the low byte, then green, then blue.
using COLORREF = uint32_t;

constexpr COLORREF MakeRgb(int red, int green, int blue) {
  return static_cast<COLORREF>(red & 0xFF) | (static_cast<COLORREF>(green & 0xFF) << 8) |
         (static_cast<COLORREF>(blue & 0xFF) << 16);
}

// The entries in field order.
enum ColorSetEntry : int {
  COLOR_SET_BASE,
  COLOR_SET_BASE_SEL,
  COLOR_SET_LIST_FILE,
  COLOR_SET_LIST_ARC,
  COLOR_SET_LIST_FOLDER,
  COLOR_SET_LIST_SELECT,
  COLOR_SET_LIST_ODD,
  COLOR_SET_LIST_EVEN,
  COLOR_SET_LIST_SEARCH_MATCH,
  COLOR_SET_PROP_HEAD,
  COLOR_SET_PROP_VALUE,
  COLOR_SET_PROP_BORDER,
  COLOR_SET_TREE_LINE,
  COLOR_SET_SPLITBAR,
  COLOR_SET_SPLITBAR_LEFT_TOP,
  COLOR_SET_SPLITBAR_RIGHT_BOTTOM,
  COLOR_SET_THUMB,
  COLOR_SET_THUMB_LEFT_TOP,
  COLOR_SET_THUMB_RIGHT_BOTTOM,
};
constexpr int COLOR_SET_COUNT = 19;

struct ColorPair {
  COLORREF text = 0;
  COLORREF back = 0;
  bool operator==(const ColorPair&) const = default;
};

struct ColorSet {
  std::array<ColorPair, COLOR_SET_COUNT> pairs{};
  ColorPair& operator[](int entry) { return pairs[static_cast<size_t>(entry)]; }
  const ColorPair& operator[](int entry) const { return pairs[static_cast<size_t>(entry)]; }
  bool operator==(const ColorSet&) const = default;
};

struct ColorSetInfo {
  ColorSetEntry entry;
  const wchar_t* name;   // keys "COLOR_SET_" + name + "_TEXT" / "_BACK"
  const wchar_t* label;  // the options dialog's label
  bool textUsed;         // the splitter and thumbnail entries use their back colour only
};

// Indexed by entry.
extern const ColorSetInfo kColorSetInfo[COLOR_SET_COUNT];
// The order in which the settings file gets the keys.
extern const ColorSetEntry kColorSetWriteOrder[COLOR_SET_COUNT];

// Fill `colors` with a built-in scheme ("Harrowdex 1.*" / "Harrowdex 2.*")
// and return it; null gives null. The six unused text colours are left as
// they are.
ColorSet* ColorSchemeDefault1(ColorSet* colors);
ColorSet* ColorSchemeDefault2(ColorSet* colors);
