/*
 * Checks a stored window rectangle and show state before they are applied to the main window.
 */
#include "Main/FramePlacement.h"

#include <cstdint>
#include <initializer_list>

namespace {

bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

}  // namespace

bool IsFramePlacementValid(const WinRect& rect, int32_t showState) {
  if (showState == -1) return false;
  // Sizes are computed in 64 bits so an extreme pair cannot overflow. Example: right 32767 and
  // left -32768 give 65535, which is rejected.
  const int64_t width = int64_t{rect.right} - rect.left;
  const int64_t height = int64_t{rect.bottom} - rect.top;
  if (!InRange(width, 1, kMaxFrameCoordinate) || !InRange(height, 1, kMaxFrameCoordinate)) return false;
  for (int32_t corner : {rect.left, rect.top, rect.right, rect.bottom})
    if (!InRange(corner, -kMaxFrameCoordinate - 1, kMaxFrameCoordinate)) return false;
  if (showState == WS_MAXIMIZE || showState == WS_MINIMIZE) return true;
  return rect.left >= 0 && rect.top >= 0 && rect.right >= 0 && rect.bottom >= 0;
}
