// What the printers draw on. Positions are twips (1440 per inch) from the
// top left corner of the page, y growing downwards; the surface turns them
// into the device's units. Tests use a surface with fixed text metrics.
#pragma once

#include <climits>
#include <string_view>

namespace hdx {

constexpr int kTwipsPerInch = 1440;
// Millimetres in twips, as the mapping of hundredths of a millimetre gives
// them; a length beyond what an int holds stays at its end, so a margin
// typed that large still reads as wider than any page.
constexpr int MmToTwips(int mm) {
  const long long twips = (static_cast<long long>(mm) * 14400 + 127) / 254;
  return twips > INT_MAX ? INT_MAX : twips < INT_MIN ? INT_MIN : static_cast<int>(twips);
}

struct TwipSize {
  int width = 0;
  int height = 0;
};

struct TwipRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

enum class PrintFont { kNormal, kTitle };
enum class PrintAlign { kLeft, kCentre, kRight };

class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  // The page in twips.
  virtual TwipSize PageSize() = 0;
  virtual void SelectFont(PrintFont font) = 0;
  // The extent of one line of text in the selected font.
  virtual TwipSize Measure(std::wstring_view text) = 0;
  // One line in black, at the top of `box`, aligned within its width.
  virtual void DrawText(const TwipRect& box, std::wstring_view text, PrintAlign align) = 0;
  // The grey rule under a row.
  virtual void DrawRule(int left, int y, int right) = 0;
  // A black area.
  virtual void Fill(const TwipRect& rect) = 0;
  // True once the surface can show no more (its fonts or its device
  // failed): the layout stops at the next row.
  virtual bool Failed() const { return false; }
};

}  // namespace hdx
