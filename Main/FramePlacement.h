// Where the main window was when it closed, as the settings file keeps it.
#pragma once

#include <cstdint>

// Window style bits the show state holds.
constexpr int32_t WS_MINIMIZE = 0x20000000;
constexpr int32_t WS_MAXIMIZE = 0x01000000;

struct WinRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const WinRect&) const = default;
};

// X11 sizes and places windows with 16-bit numbers; a rectangle beyond
// them did not come from a window.
constexpr int32_t kMaxFrameCoordinate = 32767;

// Whether the stored placement may be applied: never for show state -1;
// otherwise the rectangle must have a positive width and height within
// kMaxFrameCoordinate and corners within 16-bit coordinates, and a normal
// window (neither maximized nor minimized) no negative corner.
bool IsFramePlacementValid(const WinRect& rect, int32_t showState);
