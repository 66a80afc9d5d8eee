// A rectangle in a window's pixels, for the layout arithmetic that is kept
// apart from the windows so it is tested without a display.
#pragma once

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool operator==(const PixelRect&) const = default;
};
