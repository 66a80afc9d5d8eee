/*
 * Maps a frame index to its tick position, by fixed interval or even spread, or to none.
 */
#include "Framepick/FramePositions.h"

#include <limits>

namespace framepick {

std::optional<int64_t> FramePosition(int index, int frameCount, int intervalSeconds,
                                     int64_t duration) {
  if (index < 0 || index >= frameCount) return std::nullopt;
  if (duration < 0) duration = 0;
  const int64_t ordinal = int64_t{index} + 1;
  if (intervalSeconds >= 1) {
    const int64_t seconds = int64_t{intervalSeconds} * ordinal;  // below 2^62
    // Stops before seconds x 10^7 overflows int64; such a position would lie past any duration.
    if (seconds > std::numeric_limits<int64_t>::max() / kTicksPerSecond) return std::nullopt;
    const int64_t position = seconds * kTicksPerSecond;
    if (position >= duration) return std::nullopt;
    return position;
  }
  // Duration 100, 3 frames: step 100 / 5 = 20, giving 20, 40, 60.
  return duration / (int64_t{frameCount} + 2) * ordinal;
}

}  // namespace framepick
